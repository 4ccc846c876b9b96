// Resource ids, item indices and host codes of the add-on's frame, shared by the code and the
// resource file (Resources/Dornavel.rsrc); keep both in step.
#pragma once

#include "APIdefs.hpp"

// String list with the add-on's name (item 1) and description (item 2).
constexpr GSResID AddOnInfoStringListId = 32000;
constexpr Int32 AddOnNameStringIndex = 1;
constexpr Int32 AddOnDescriptionStringIndex = 2;

// The add-on's menu; its item 1 shows and hides the palette.
constexpr Int16 AddOnMenuId = 32500;
constexpr Int16 PaletteMenuItemIndex = 1;
// The menu has no prompt string, takes the host's default position and no special flags.
constexpr Int16 AddOnMenuPromptId = 0;
constexpr APIMenuCodeID AddOnMenuPosition = MenuCode_UserDef;
constexpr GSFlags AddOnMenuFlags = 0;
// Bit of the menu item's flag word that draws the check mark.
constexpr GSFlags MenuItemCheckMarkFlag = API_MenuItemChecked;

// The palette's window layout; its item 1 is the embedded browser.
constexpr GSResID PaletteDialogId = 32500;
constexpr Int16 PaletteBrowserItemIndex = 1;
// The kinds of host windows in which the palette stays available.
constexpr GSFlags PaletteEnabledFlags = 0x3F7;
// Reference value that the host's modeless-window show receives.
constexpr Int32 PaletteShowRefCon = -32768;

// The host reads the zombie type as "every element type" in its element lists.
constexpr API_ElemTypeID AllElementTypes = API_ZombieElemID;

// The project events the add-on listens to: openings (the model centre, the page's project
// name), new projects and changes of the project's database (what the add-on made from the
// project, ProjectGeneration).
constexpr GSFlags ProjectEventMask = APINotify_New | APINotify_NewAndReset | APINotify_Open | APINotify_ChangeProjectDB;

// What CheckEnvironment tells the host about the add-on.
constexpr API_AddonType DornavelAddOnType = APIAddon_Normal;
