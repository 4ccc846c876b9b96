// The one rule for a text from the page used as one file name inside a folder of the add-on: the
// import's model files, the IFC file names, the plan's new name, the publishing copies and the
// history files of a project.
#pragma once

#include "GSRoot.hpp"

// The text with every "/" replaced by "_", so that it stays directly in its folder (where a name
// from the page is to be kept whatever it holds).
GS::UniString SingleFileName(const GS::UniString& text);

// False for a name that names no file of its own in a folder: empty, "." or "..", one with a "/"
// (it would lead into another folder) or one with a zero character (the file system would read it
// only up to that character, and so name another file).
bool IsUsableFileName(const GS::UniString& name);
