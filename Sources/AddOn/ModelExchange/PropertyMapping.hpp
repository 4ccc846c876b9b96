// The property mapping read from a mapping file: per IFC entity type and property set, the IFC
// properties an export is to carry. Nested in the palette as DornavelPalette::SchemeProperty and
// DornavelPalette::PropertyMapData.
#pragma once

#include "GSRoot.hpp"

#include <string>
#include <unordered_map>

// One mapped property. Copied by value.
struct PropertyMapData {
    GS::UniString acGroupName;
    GS::UniString acPropertyName;
    GS::UniString ifcPropertyName;
    GS::UniString ifcValueType;
    UInt32 propertyType = 0;  // the host's IFC property type code, 0 single value ... 4 table
};

// One IFC property set of one IFC entity type. The entry that the palette's propertyMaps holds
// owns `maps` (PropertyMaps deletes it); copies of an entry share that array and own nothing, so a
// copy never outlives the entry it was taken from.
struct SchemeProperty {
    GS::UniString ifcEntityType;
    GS::UniString propertySetName;
    GS::Array<PropertyMapData>* maps = nullptr;

    SchemeProperty(const GS::UniString& ifcEntityType, const GS::UniString& propertySetName)
        : ifcEntityType(ifcEntityType), propertySetName(propertySetName), maps(new GS::Array<PropertyMapData>())
    {
    }
};

// The palette's propertyMaps: the entries of the mapping read last, which own their `maps`
// arrays. Cleaning the list (CleanPropertyMaps) and destroying it delete them. Entries are only
// appended (Push) or cleaned all at once, so that Find keeps its index up to date by itself.
class PropertyMaps : public GS::Array<SchemeProperty> {
public:
    PropertyMaps() = default;
    ~PropertyMaps() { Clean(); }
    PropertyMaps(const PropertyMaps&) = delete;
    PropertyMaps& operator=(const PropertyMaps&) = delete;

    void Clean()
    {
        for (SchemeProperty& entry : *this) {
            delete entry.maps;
            entry.maps = nullptr;
        }
        Clear();
        index.clear();
        indexed = 0;
    }

    // The first entry of that entity type and property set (compared exactly), null when none.
    // Through a hash of the entries, so that merging a file's n entries takes time linear in n.
    SchemeProperty* Find(const GS::UniString& ifcEntityType, const GS::UniString& propertySetName)
    {
        if (indexed > GetSize()) {
            index.clear();
            indexed = 0;
        }
        for (; indexed < GetSize(); ++indexed)
            index.emplace(Key((*this)[indexed].ifcEntityType, (*this)[indexed].propertySetName), indexed);
        const auto found = index.find(Key(ifcEntityType, propertySetName));
        return found == index.end() ? nullptr : &(*this)[found->second];
    }

private:
    // XML text holds no zero character, so it parts the two names unambiguously.
    static std::u16string Key(const GS::UniString& ifcEntityType, const GS::UniString& propertySetName)
    {
        return ifcEntityType.ToUtf16() + u'\0' + propertySetName.ToUtf16();
    }

    std::unordered_map<std::u16string, UIndex> index;  // the first entry of each key
    UIndex indexed = 0;                                // the entries in the index, from the first
};
