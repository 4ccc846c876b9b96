// The add-on's check that code touching the host, the palette or the browser runs on the host's
// main thread. It holds in every build type: such code on another thread would race the host and
// corrupt the palette, so the check stops the process with a message naming the function, as a
// failed assertion does. Worker threads hand their work over with HandOverToPalette instead.
#pragma once

#define DORNAVEL_ASSERT_MAIN_THREAD() ::RequireMainThread(__func__)

// Returns on the host's main thread; anywhere else it reports `function` and aborts.
void RequireMainThread(const char* function);
