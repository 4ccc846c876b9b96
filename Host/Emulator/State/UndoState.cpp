// The host's undo history.
#include "State/UndoState.hpp"

namespace Emulator {

void UndoState::Reset()
{
    steps.clear();
    running = nullptr;
}

}  // namespace Emulator
