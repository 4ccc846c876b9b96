// The host's thread rule: its add-on interface and its dialog framework serve the main thread
// only. The operations it offers to any thread are listed here, in one place.
#pragma once

#include <string>
#include <vector>

namespace Emulator {

// True for the operations and framework families that any thread may use:
//   ACAPI_CallFromEventLoop  the hand-over of work to the main thread
//   ACAPI_KeepInMemory       transfer jobs take and release their request on their own threads
//   ACAPI_IsMainThread       the question itself
//   GS::Thread               threads and runnable tasks
//   IO::                     locations, files, folders and the file system
//   GS::UniString            texts
//   JSON::                   the JSON framework
// Every other host operation checks its calling thread.
bool IsAnyThreadOperation(const std::string& operation);

// The calling thread's name as the system knows it (what a GS::Thread was named, truncated to 15
// characters by Linux), with "main" for the host's main thread.
std::string CurrentThreadName();

// The names of the GS::Threads whose task has not yet finished and been released. Any thread.
std::vector<std::string> RunningHostThreads();

}  // namespace Emulator
