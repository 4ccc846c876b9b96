// The snapshot picture of the 3D window.
#pragma once

#include "GSRoot.hpp"

// Main thread. Saves the front window (the 3D window) as a PNG picture in the host's temporary
// folder, named after the time of saving; the picture's full path, or empty when it was not saved.
GS::UniString GetSnapshot();
