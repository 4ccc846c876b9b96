// The host's DWG translator add-on as installed: whether it is there, and where its default
// translator configuration lives.
#pragma once

#include "APIdefs.hpp"

#include <string>

namespace Emulator {

class DwgTranslatorState {
public:
    // The module identity under which the DWG translator's commands are called.
    static constexpr UInt32 DeveloperId = 1198731108;
    static constexpr UInt32 LocalId = 1322668197;

    // Installed, its default configuration in the host's user folder.
    void Reset();

    bool installed = true;
    // The default configuration's location as the translator's settings name it; empty: the file
    // "Default DWG Translator.xml" in the folder "Translators" of special folder 5, written
    // there when missing. A location that is not a path of this file system (settings brought
    // from another machine) is answered as it is, and nothing is written.
    std::string configurationFile;
};

}  // namespace Emulator
