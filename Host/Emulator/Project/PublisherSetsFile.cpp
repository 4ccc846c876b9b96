// The publisher sets of a project file, read with every fault named.
#include "Project/PublisherSetsFile.hpp"

#include "Project/GuidText.hpp"

#include <unordered_set>

namespace Emulator {

namespace {

using Json = nlohmann::ordered_json;

struct ViewKindName {
    const char* text;
    NavigatorItemKind kind;
};

// Folder has no row: ViewKindText falls back to "folder" for it, and ViewKindFromText refuses that
// word, so a file cannot name a folder as a view.
constexpr ViewKindName ViewKindNames[] = {
    {"floorplan", NavigatorItemKind::FloorPlan},
    {"section", NavigatorItemKind::Section},
    {"3d", NavigatorItemKind::Model3D},
};

// Reads sets by recursive descent: Set reads its root's children through Items, which calls Item,
// which calls Items again for a folder. Each step returns false once the error is written, so the
// first fault ends the reading. One reader must serve all sets of a project, because `seen`
// carries the GUIDs from one set to the next.
class SetsReader {
public:
    explicit SetsReader(std::string* error) : error(error) {}

    // The constant false lets a caller report and leave in one statement.
    bool Fail(const std::string& where, const std::string& message)
    {
        *error = where + ": " + message;
        return false;
    }

    // The member as a text; false (with the error) when absent or not a text.
    bool Text(const Json& object, const char* key, const std::string& where, std::string* text)
    {
        auto found = object.find(key);
        if (found == object.end())
            return Fail(where, std::string("member \"") + key + "\" is missing");
        if (!found->is_string())
            return Fail(where, std::string("member \"") + key + "\" must be a text, not " + found->type_name());
        *text = found->get<std::string>();
        return true;
    }

    // A new, non-null GUID in the file's 8-4-4-4-12 form.
    bool Guid(const Json& object, const char* key, const std::string& where, API_Guid* guid)
    {
        std::string text;
        if (!Text(object, key, where, &text))
            return false;
        // The form is checked first, so only text that passed IsGuidText is converted.
        if (!IsGuidText(text))
            return Fail(where, std::string("\"") + key + "\" is not an 8-4-4-4-12 GUID text: \"" + text + "\"");
        *guid = APIGuidFromString(text.c_str());
        if (*guid == APINULLGuid)
            return Fail(where, std::string("\"") + key + "\" is the null GUID, which names nothing");
        // Set GUIDs, root GUIDs and item GUIDs share this one pool, so a set may not reuse its own
        // GUID as its root's.
        if (!seen.insert(*guid).second)
            return Fail(where, std::string("\"") + key + "\" " + text + " is used twice in the publisher sets");
        return true;
    }

    bool Items(const Json& items, const std::string& where, std::size_t depth, std::vector<NavigatorItem>* children)
    {
        if (!items.is_array())
            return Fail(where, std::string("member \"items\" must be an array, not ") + items.type_name());
        // Sized once before the loop: Item gets a pointer into this vector, which must not grow
        // while the item is being filled.
        children->resize(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Builds the position shown in errors: "publisher set 0, item 2.1" is the second child
            // of the third item of the first set, counting from 0.
            if (!Item(items[i], where + (depth == 0 ? ", item " : ".") + std::to_string(i), depth, &(*children)[i]))
                return false;
        }
        return true;
    }

    bool Item(const Json& json, const std::string& where, std::size_t depth, NavigatorItem* item)
    {
        if (!json.is_object())
            return Fail(where, std::string("must be an object, not ") + json.type_name());
        std::string name;
        if (!Guid(json, "guid", where, &item->guid) || !Text(json, "name", where, &name))
            return false;
        item->name = GS::UniString(name);
        auto view = json.find("view");
        auto items = json.find("items");
        // Equal means both members are absent or both are present; either way the item's kind is
        // undecided.
        if ((view == json.end()) == (items == json.end()))
            return Fail(where, "an item is a view (\"view\") or a folder (\"items\"), and only one of them");
        if (view != json.end()) {
            if (!view->is_string() || !ViewKindFromText(view->get<std::string>(), &item->kind))
                return Fail(where, "\"view\" must be \"floorplan\", \"section\" or \"3d\", not " + view->dump());
            return true;
        }
        item->kind = NavigatorItemKind::Folder;
        // Items directly under the root have depth 0, so a folder at depth 31 is the 32nd level
        // and passes, and one at depth 32 is refused. The test comes before the descent, which
        // bounds the recursion whatever the file holds.
        if (depth + 1 > MaxPublisherFolderDepth)
            return Fail(where, "folders nest deeper than " + std::to_string(MaxPublisherFolderDepth) + " levels");
        return Items(*items, where, depth + 1, &item->children);
    }

    bool Set(const Json& json, const std::string& where, PublisherSet* set)
    {
        if (!json.is_object())
            return Fail(where, std::string("must be an object, not ") + json.type_name());
        std::string name;
        if (!Text(json, "name", where, &name) || !Guid(json, "guid", where, &set->guid) ||
            !Guid(json, "rootGuid", where, &set->root.guid))
            return false;
        set->name = GS::UniString(name);
        // The file gives the root only a GUID; its name is the set's.
        set->root.name = set->name;
        set->root.kind = NavigatorItemKind::Folder;
        auto items = json.find("items");
        if (items == json.end())
            return Fail(where, "member \"items\" is missing");
        return Items(*items, where, 0, &set->root.children);
    }

private:
    // Not owned; it must be non-null and outlive the reader, since Fail writes through it
    // unchecked.
    std::string* error;
    std::unordered_set<API_Guid> seen;
};

}  // namespace

const char* ViewKindText(NavigatorItemKind kind)
{
    for (const ViewKindName& entry : ViewKindNames) {
        if (entry.kind == kind)
            return entry.text;
    }
    return "folder";
}

// Matches the exact text, case included, and leaves `*kind` untouched when nothing matches.
bool ViewKindFromText(const std::string& text, NavigatorItemKind* kind)
{
    for (const ViewKindName& entry : ViewKindNames) {
        if (text == entry.text) {
            *kind = entry.kind;
            return true;
        }
    }
    return false;
}

bool ParsePublisherSets(const Json& project, std::vector<PublisherSet>* sets, std::string* error)
{
    // Filled apart from `*sets`, so a failed parse leaves the caller's sets as they were. A
    // project without the member succeeds and empties them.
    std::vector<PublisherSet> result;
    auto member = project.find("publisherSets");
    if (member != project.end()) {
        if (!member->is_array()) {
            *error = std::string("project: member \"publisherSets\" must be an array, not ") + member->type_name();
            return false;
        }
        SetsReader reader(error);
        result.resize(member->size());
        for (std::size_t i = 0; i < member->size(); ++i) {
            if (!reader.Set((*member)[i], "publisher set " + std::to_string(i), &result[i]))
                return false;
        }
    }
    *sets = std::move(result);
    return true;
}

}  // namespace Emulator
