// An add-on module for the tests of unloading: each menu command starts a job on a worker thread
// that holds a keep-in-memory request, as a transfer does.
//   menu 1  a job that ends once the unload has begun (FreeData): it hands one piece of work to
//           the main thread, which writes "handed over on main thread" to the file
//           "hand-over.txt" in the host's temporary folder, and then releases its request
//   menu 2  a job that never ends
// It sees only the host interface, as every add-on does.
#include "ACAPinc.hpp"

#include <condition_variable>
#include <mutex>

namespace {

constexpr Int16 EndingJobMenu = 1;
constexpr Int16 EndlessJobMenu = 2;

std::mutex mutex;
std::condition_variable changed;
bool unloading = false;  // FreeData was called

void WriteHandOverFile()
{
    API_SpecFolderID folderId = API_TemporaryFolderID;
    IO::Location location;
    if (ACAPI_Environment(APIEnv_GetSpecFolderID, &folderId, &location) != NoError ||
        location.AppendToLocal(IO::Name("hand-over.txt")) != NoError)
        return;
    IO::File file(location, IO::File::Create);
    if (file.Open(IO::File::WriteEmptyMode) == NoError) {
        file.WriteAll(ACAPI_IsMainThread() ? "handed over on main thread" : "handed over on another thread");
        file.Close();
    }
}

class EndingJob : public GS::Runnable {
public:
    void Run() override
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [] { return unloading; });
        }
        ACAPI_CallFromEventLoop(WriteHandOverFile);
        ACAPI_KeepInMemory(false);
    }
};

class EndlessJob : public GS::Runnable {
public:
    void Run() override
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [] { return false; });
    }
};

GSErrCode MenuHandler(const API_MenuParams* params)
{
    // The request is taken where the job is made, on the main thread, and released by the job.
    if (ACAPI_KeepInMemory(true) != NoError)
        return APIERR_GENERAL;
    GS::RunnableTask job;
    if (params->menuItemRef.menuResID == EndingJobMenu)
        job = GS::RunnableTask(new EndingJob());
    else
        job = GS::RunnableTask(new EndlessJob());
    // The thread keeps its task alive; the Thread object may go.
    GS::Thread thread(job, params->menuItemRef.menuResID == EndingJobMenu ? "endingJob" : "endlessJob");
    thread.Start();
    return NoError;
}

}  // namespace

API_AddonType CheckEnvironment(API_EnvirParams* /*envir*/)
{
    return APIAddon_Normal;
}

GSErrCode RegisterInterface()
{
    if (GSErrCode err = ACAPI_Register_Menu(EndingJobMenu, 0, MenuCode_UserDef, 0))
        return err;
    return ACAPI_Register_Menu(EndlessJobMenu, 0, MenuCode_UserDef, 0);
}

GSErrCode Initialize()
{
    if (GSErrCode err = ACAPI_Install_MenuHandler(EndingJobMenu, MenuHandler))
        return err;
    return ACAPI_Install_MenuHandler(EndlessJobMenu, MenuHandler);
}

GSErrCode FreeData()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        unloading = true;
    }
    changed.notify_all();
    return NoError;
}
