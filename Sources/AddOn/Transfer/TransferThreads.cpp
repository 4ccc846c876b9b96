// The start of a transfer job's thread.
#include "TransferThreads.hpp"

void StartTransferJob(const GS::RunnableTask& job, const GS::UniString& threadName)
{
    GS::Thread thread(job, threadName);
    thread.Start();
    // Dropping the thread object leaves the thread running, detached, with the job.
}
