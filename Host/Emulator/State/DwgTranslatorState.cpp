// The DWG translator add-on as installed.
#include "State/DwgTranslatorState.hpp"

namespace Emulator {

void DwgTranslatorState::Reset()
{
    installed = true;
    configurationFile.clear();
}

}  // namespace Emulator
