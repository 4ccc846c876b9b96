// An add-on module for the console tests of unloading and of the thread rule: each menu command
// starts a job on a worker thread, as a transfer does.
//   menu 1  a job that ends once the unload has begun (FreeData): it hands one piece of work to
//           the main thread, which writes "handed over on main thread" to the file
//           "hand-over.txt" in the host's temporary folder, and then releases its request
//   menu 2  a job that never ends
//   menu 3  a job that asks the host for its language from its own thread, which the host
//           refuses; the command waits for the job's end
// It sees only the host interface, as every add-on does.
#include "ACAPinc.hpp"

#include <condition_variable>
#include <mutex>

namespace {

constexpr Int16 EndingJobMenu = 1;
constexpr Int16 EndlessJobMenu = 2;
constexpr Int16 WrongThreadJobMenu = 3;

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

class WrongThreadJob : public GS::Runnable {
public:
    void Run() override
    {
        API_ServerApplicationInfo info;
        ACAPI_Environment(APIEnv_ApplicationID, &info);
    }
};

GSErrCode MenuHandler(const API_MenuParams* params)
{
    if (params->menuItemRef.menuResID == WrongThreadJobMenu) {
        GS::Thread thread(GS::RunnableTask(new WrongThreadJob()), "wrongThreadJob");
        thread.Start();
        thread.Join();
        return NoError;
    }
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
    for (Int16 menu : {EndingJobMenu, EndlessJobMenu, WrongThreadJobMenu}) {
        if (GSErrCode err = ACAPI_Register_Menu(menu, 0, MenuCode_UserDef, 0))
            return err;
    }
    return NoError;
}

GSErrCode Initialize()
{
    for (Int16 menu : {EndingJobMenu, EndlessJobMenu, WrongThreadJobMenu}) {
        if (GSErrCode err = ACAPI_Install_MenuHandler(menu, MenuHandler))
            return err;
    }
    return NoError;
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
