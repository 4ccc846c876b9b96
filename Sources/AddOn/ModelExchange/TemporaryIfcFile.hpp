// Where an exported IFC file is saved: the host's temporary folder, under the page's name.
#pragma once

#include "InputOutput.hpp"

// Main thread. The file `fileName`.ifc in the host's temporary folder, a "/" in the name made "_";
// an empty location when there is no temporary folder or the name is no file name of its own.
IO::Location TemporaryIfcFile(const GS::UniString& fileName);
