// The project's publisher sets, as its project file keeps them: each set a named tree of folders and
// views under a root item. The navigator (State/NavigatorState.hpp) answers from them and the
// publisher writes the views' documents.
#pragma once

#include "APIdefs.hpp"

#include <string>
#include <vector>

namespace Emulator {

enum class NavigatorItemKind { Folder, FloorPlan, Section, Model3D };

struct NavigatorItem {
    API_Guid guid;
    GS::UniString name;
    NavigatorItemKind kind = NavigatorItemKind::Folder;
    std::vector<NavigatorItem> children;  // folders only, in the navigator's order
};

struct PublisherSet {
    API_Guid guid;
    GS::UniString name;
    NavigatorItem root;  // a folder named as the set; its GUID is the set's root GUID
};

// Folders nest at most this deep below a set's root.
constexpr std::size_t MaxPublisherFolderDepth = 32;

// The file's texts of the view kinds ("floorplan", "section", "3d") and back; false for others.
const char* ViewKindText(NavigatorItemKind kind);
bool ViewKindFromText(const std::string& text, NavigatorItemKind* kind);

}  // namespace Emulator
