// Starting a transfer job on a thread of its own.
#pragma once

#include "GSRoot.hpp"

// Main thread. Starts `job` on a new host thread named `threadName` and lets go of the thread:
// it keeps the job alive until the job's Run() has returned. The caller does not wait.
void StartTransferJob(const GS::RunnableTask& job, const GS::UniString& threadName);
