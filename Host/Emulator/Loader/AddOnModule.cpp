// Loads the add-on module the way the host does: dlopen, the entry points in order; and at the
// end FreeData, the wait for what still holds the module, and dlclose.
#include "Loader/AddOnModule.hpp"

#include "Application/Host.hpp"
#include "Application/ThreadRule.hpp"

#include <dlfcn.h>
#include <link.h>
#include <set>

namespace Emulator {

namespace {

using CheckEnvironmentProc = API_AddonType(API_EnvirParams*);
using RegisterInterfaceProc = GSErrCode();
using InitializeProc = GSErrCode();
using FreeDataProc = GSErrCode();
using ConfigureProc = void(const char*, const char*);
using ConfigureLimitProc = bool(const char*, UInt64);
using DescribeLimitsProc = const char*();
using DescribeTransfersProc = const char*();

// Work handed over just before the last request was released is run before the module goes;
// work that keeps handing over more is cut off after this many rounds.
constexpr int MaxDrainRounds = 100;

template <typename Proc>
Proc* FindEntry(void* handle, const char* name)
{
    return reinterpret_cast<Proc*>(dlsym(handle, name));
}

bool NothingHoldsTheModule()
{
    return Host::Get().registrations.KeepInMemoryCount() == 0 && RunningHostThreads().empty();
}

// The shared objects loaded in the process, by path.
std::set<std::string> LoadedObjects()
{
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

// The libraries the module brought in (libcurl and the TLS and crypto libraries below it) stay
// loaded when the module goes, as the host's own system libraries would: only the module itself
// is unloaded. Some of them cannot be unloaded and loaded again safely, since their exit handlers
// and thread-local state outlive them (the address sanitizer's leak check reads that state at exit).
void KeepLibrariesBroughtIn(void* module, const std::set<std::string>& loadedBefore)
{
    std::string modulePath;
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr)
        modulePath = map->l_name;
    for (const std::string& name : LoadedObjects()) {
        if (name == modulePath || loadedBefore.count(name) != 0)
            continue;
        // Not loaded again: this only marks the loaded library as never to be unloaded.
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}
}  // namespace

std::string DescribeWhatHoldsTheModule()
{
    std::string text;
    const int requests = Host::Get().registrations.KeepInMemoryCount();
    if (requests > 0)
        text = std::to_string(requests) + (requests == 1 ? " keep-in-memory request" : " keep-in-memory requests");
    const std::vector<std::string> threads = RunningHostThreads();
    if (!threads.empty()) {
        text += text.empty() ? "" : "; ";
        text += threads.size() == 1 ? "host thread" : "host threads";
        for (std::size_t i = 0; i < threads.size(); ++i)
            text += (i == 0 ? " \"" : ", \"") + threads[i] + "\"";
        text += " still running";
    }
    return text;
}

AddOnModule::~AddOnModule()
{
    Unload();
}

bool AddOnModule::Load(const std::string& path, std::string* error, const std::string& webAppURL,
                       const std::string& serviceURL)
{
    auto fail = [&](const std::string& text) {
        if (error != nullptr)
            *error = text;
        return false;
    };
    if (handle != nullptr)
        return fail("an add-on module is loaded already");

    const std::set<std::string> loadedBefore = LoadedObjects();
    void* opened = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr) {
        const char* reason = dlerror();
        return fail("cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason"));
    }
    KeepLibrariesBroughtIn(opened, loadedBefore);
    auto* checkEnvironment = FindEntry<CheckEnvironmentProc>(opened, "CheckEnvironment");
    auto* registerInterface = FindEntry<RegisterInterfaceProc>(opened, "RegisterInterface");
    auto* initialize = FindEntry<InitializeProc>(opened, "Initialize");
    auto* freeData = FindEntry<FreeDataProc>(opened, "FreeData");
    const char* missing = checkEnvironment == nullptr    ? "CheckEnvironment"
                          : registerInterface == nullptr ? "RegisterInterface"
                          : initialize == nullptr        ? "Initialize"
                          : freeData == nullptr          ? "FreeData"
                                                         : nullptr;
    if (missing != nullptr) {
        dlclose(opened);
        return fail(path + " has no entry point " + missing);
    }
    handle = opened;
    dataFreed = false;

    if (!webAppURL.empty() || !serviceURL.empty()) {
        if (auto* configure = FindEntry<ConfigureProc>(handle, "DornavelConfigure"))
            configure(webAppURL.c_str(), serviceURL.c_str());
    }
    if (!limits.empty()) {
        auto* configureLimit = FindEntry<ConfigureLimitProc>(handle, "DornavelConfigureLimit");
        for (const auto& [name, value] : limits) {
            if (configureLimit == nullptr || !configureLimit(name.c_str(), value)) {
                Close();
                return fail("the add-on has no limit \"" + name + "\" that takes " + std::to_string(value));
            }
        }
    }

    envir = API_EnvirParams();
    checkEnvironmentResult = checkEnvironment(&envir);
    registerResult = NoError;
    initializeResult = NoError;
    freeDataResult = NoError;
    if (checkEnvironmentResult == APIAddon_DontRegister) {
        Close();
        return fail("the add-on declined to register");
    }
    registerResult = registerInterface();
    if (registerResult != NoError) {
        Close();
        return fail("RegisterInterface failed with " + std::to_string(registerResult));
    }
    initializeResult = initialize();
    if (initializeResult != NoError) {
        std::string held;
        if (!Unload(&held))
            return fail("Initialize failed with " + std::to_string(initializeResult) +
                        "; the module stays loaded: " + held);
        return fail("Initialize failed with " + std::to_string(initializeResult));
    }
    return true;
}

std::string AddOnModule::DescribeLimits() const
{
    if (handle == nullptr)
        return "[]";
    auto* describe = FindEntry<DescribeLimitsProc>(handle, "DornavelDescribeLimits");
    const char* text = describe != nullptr ? describe() : nullptr;
    return text != nullptr ? std::string(text) : std::string("[]");
}

std::string AddOnModule::DescribeTransfers() const
{
    if (handle == nullptr)
        return "[]";
    auto* describe = FindEntry<DescribeTransfersProc>(handle, "DornavelDescribeTransfers");
    const char* text = describe != nullptr ? describe() : nullptr;
    return text != nullptr ? std::string(text) : std::string("[]");
}

bool AddOnModule::Unload(std::string* report)
{
    if (handle == nullptr)
        return true;
    if (!dataFreed) {
        dataFreed = true;
        if (auto* freeData = FindEntry<FreeDataProc>(handle, "FreeData"))
            freeDataResult = freeData();
    }
    // Transfers still running would execute unloaded code; the hand-overs they make meanwhile
    // must still arrive, so the main thread keeps running its event loop while it waits.
    EventLoop& loop = Host::Get().GetEventLoop();
    if (!loop.RunUntil(NothingHoldsTheModule, unloadWaitLimit)) {
        if (report != nullptr)
            *report = "the add-on still holds the module after " + std::to_string(unloadWaitLimit.count()) +
                      " ms: " + DescribeWhatHoldsTheModule();
        return false;
    }
    Close();
    return true;
}

void AddOnModule::Close()
{
    // Work queued for the main thread may hold the module's code; it runs before the module goes.
    EventLoop& loop = Host::Get().GetEventLoop();
    for (int round = 0; round < MaxDrainRounds && loop.PendingCount() > 0; ++round)
        loop.RunPending();
    // The module's static destruction (its palette among it) runs inside dlclose.
    dlclose(handle);
    handle = nullptr;
    Host::Get().registrations.ForgetAddOn();
}

bool AddOnModule::ReadCenter(API_Coord3D* center) const
{
    if (handle == nullptr || center == nullptr)
        return false;
    auto* exported = static_cast<const API_Coord3D*>(dlsym(handle, "Center"));
    if (exported == nullptr)
        return false;
    *center = *exported;
    return true;
}

}  // namespace Emulator
