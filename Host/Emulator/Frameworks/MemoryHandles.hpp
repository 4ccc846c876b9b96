// The host's count of its memory handles.
#pragma once

#include "GSRoot.hpp"

namespace Emulator {

// Host memory handles alive (allocated with BMAllocateHandle, not yet killed). Thread-safe.
Int32 LiveHandleCount();

}  // namespace Emulator
