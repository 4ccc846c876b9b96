// The transfer tests' fixture.
#include "TransferFixture.hpp"

#include "Transfer/TransferThreads.hpp"

#include <fstream>

namespace TransferTesting {

// SetUp brings the recorder, the service, the palette and the call-back mark to a known start, and
// TearDown requires that threads and libcurl objects are gone. In between, Start puts a job on its
// own thread, WaitForJobs runs the host until it has ended, and TakeCallBacks returns what the
// page was sent since the mark callBacksSeen.
void TransferTest::SetUp()
{
    AddOnTest::SetUp();
    CurlRecorder::Reset();
    ASSERT_NO_FATAL_FAILURE(StartService());
    Palette();
    host.browsers.ClearExecutedJS();
    // Zero fits only because the executed scripts were cleared just before.
    callBacksSeen = 0;
}

void TransferTest::TearDown()
{
    // Release comes before the wait, or a job whose answer is held would keep it waiting.
    if (service.IsStarted())
        service->Release();
    EXPECT_TRUE(HostTesting::WaitForHostThreads()) << "transfer threads still running";
    EXPECT_EQ(CurlRecorder::LiveHandles(), 0) << "libcurl easy handles left alive";
    EXPECT_EQ(CurlRecorder::LiveHeaderLists(), 0) << "libcurl header lists left alive";
    EXPECT_EQ(CurlRecorder::LiveForms(), 0) << "libcurl forms left alive";
    EXPECT_EQ(host.registrations.KeepInMemoryCount(), DornavelPalette::HasInstance() ? 1 : 0)
        << "every job withdrew its request to keep the module";
    AddOnTest::TearDown();
}

std::string TransferTest::MakeFile(const std::string& name, std::size_t bytes)
{
    const std::string path = *tempRoot / name;
    std::ofstream file(path, std::ios::binary);
    std::string block(4096, '\0');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = char('a' + i % 26);
    // The last block is cut to what remains: 10000 bytes are written as 4096, 4096 and 1808.
    for (std::size_t written = 0; written < bytes; written += block.size())
        file.write(block.data(), std::streamsize(std::min(block.size(), bytes - written)));
    return path;
}

void TransferTest::Start(GS::Runnable* job, const char* threadName)
{
    StartTransferJob(GS::RunnableTask(job), threadName);
}

void TransferTest::RunToEnd(GS::Runnable* job, const char* threadName)
{
    Start(job, threadName);
    WaitForJobs();
}

void TransferTest::WaitForJobs()
{
    ASSERT_TRUE(HostTesting::WaitForHostThreads()) << "the transfer did not end";
}

std::vector<std::string> TransferTest::TakeCallBacks()
{
    // The main thread runs no hand-over meanwhile, so nothing is executed between the two.
    const std::vector<std::string> taken = CallBacksSince(callBacksSeen);
    callBacksSeen = CallBackMark();
    return taken;
}

}  // namespace TransferTesting
