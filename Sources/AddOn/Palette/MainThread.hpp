// Debug-build check that code touching the host, the palette or the browser runs on the host's
// main thread.
#pragma once

#include "ACAPinc.hpp"

#include <cassert>

#define DORNAVEL_ASSERT_MAIN_THREAD() assert(ACAPI_IsMainThread())
