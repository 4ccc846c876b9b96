// File names that the page supplies, used as one name inside a folder of the add-on.
#pragma once

#include "GSRoot.hpp"

// The name with every "/" replaced by "_", so that it stays directly in its folder.
GS::UniString SingleFileName(const GS::UniString& name);
// False for a name that names no file of its own in a folder: empty, "." or "..".
bool IsUsableFileName(const GS::UniString& name);
