// The property mapping read from a mapping file: per IFC entity type and property set, the IFC
// properties an export is to carry. Nested in the palette as DornavelPalette::SchemeProperty and
// DornavelPalette::PropertyMapData.
#pragma once

#include "GSRoot.hpp"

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
// arrays. Cleaning the list (CleanPropertyMaps) and destroying it delete them.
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
    }
};
