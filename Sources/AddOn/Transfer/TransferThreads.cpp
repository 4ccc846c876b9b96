// The start of a transfer job's thread.
#include "TransferThreads.hpp"

#include "BaseExport.hpp"

void StartTransferJob(const GS::RunnableTask& job, const GS::UniString& threadName)
{
    // An upload's progress reports name the kind of transfer after its thread.
    if (auto* upload = dynamic_cast<BaseExport*>(job.Get()))
        upload->SetThreadName(threadName);
    GS::Thread thread(job, threadName);
    thread.Start();
    // Dropping the thread object leaves the thread running, detached, with the job.
}
