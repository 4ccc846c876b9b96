// The host's undo history: one step per undoable command that changed the project, with its
// title, and whether an undoable command is running now (elements are created only inside one).
#pragma once

#include "APIdefs.hpp"

#include <vector>

namespace Emulator {

struct UndoStep {
    GS::UniString title;
    std::vector<API_Guid> createdElements;  // in creation order
};

class UndoState {
public:
    // No steps, no command running.
    void Reset();

    std::vector<UndoStep> steps;  // oldest first
    // The step of the undoable command running now, null outside one.
    UndoStep* running = nullptr;
};

}  // namespace Emulator
