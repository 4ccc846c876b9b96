// Loads the add-on module the way the host does: dlopen, the four entry points in order, and at
// the end FreeData and dlclose.
#include "../Api/ApiText.hpp"
#include "Emulator.hpp"

#include <dlfcn.h>

namespace Emulator {

namespace {

using CheckEnvironmentProc = API_AddonType(API_EnvirParams*);
using RegisterInterfaceProc = GSErrCode();
using InitializeProc = GSErrCode();
using FreeDataProc = GSErrCode();
using ConfigureProc = void(const char*, const char*);

template <typename Proc>
Proc* FindEntry(void* handle, const char* name)
{
    return reinterpret_cast<Proc*>(dlsym(handle, name));
}

// The host has one add-on: what it registered goes with it.
void ForgetRegistrations(Host& host)
{
    host.GetMenus().clear();
    RegisteredPalettesOf(host).clear();
    host.selectionHandler = nullptr;
    host.projectHandler = nullptr;
    host.projectEventMask = 0;
}

}  // namespace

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

    void* opened = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr) {
        const char* reason = dlerror();
        return fail("cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason"));
    }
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

    if (!webAppURL.empty() || !serviceURL.empty()) {
        if (auto* configure = FindEntry<ConfigureProc>(handle, "DornavelConfigure"))
            configure(webAppURL.c_str(), serviceURL.c_str());
    }

    Host& host = Host::Get();
    envir = API_EnvirParams();
    checkEnvironmentResult = checkEnvironment(&envir);
    registerResult = NoError;
    initializeResult = NoError;
    freeDataResult = NoError;
    if (checkEnvironmentResult == APIAddon_DontRegister) {
        dlclose(handle);
        handle = nullptr;
        return fail("the add-on declined to register");
    }
    registerResult = registerInterface();
    if (registerResult != NoError) {
        dlclose(handle);
        handle = nullptr;
        ForgetRegistrations(host);
        return fail("RegisterInterface failed with " + std::to_string(registerResult));
    }
    initializeResult = initialize();
    if (initializeResult != NoError) {
        Unload();
        return fail("Initialize failed with " + std::to_string(initializeResult));
    }
    return true;
}

void AddOnModule::Unload()
{
    if (handle == nullptr)
        return;
    if (auto* freeData = FindEntry<FreeDataProc>(handle, "FreeData"))
        freeDataResult = freeData();
    // The module's static destruction (its palette among it) runs inside dlclose.
    dlclose(handle);
    handle = nullptr;
    ForgetRegistrations(Host::Get());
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
