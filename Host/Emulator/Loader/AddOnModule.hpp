// The add-on module, loaded the way the host loads add-ons, and unloaded only when no
// keep-in-memory request and no host thread can still run its code.
#pragma once

#include "APIdefs.hpp"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Emulator {

class AddOnModule {
public:
    // The default limit of the unload wait.
    static constexpr std::chrono::milliseconds DefaultUnloadWait{30000};

    ~AddOnModule();
    // dlopen, then CheckEnvironment, RegisterInterface and Initialize. Settings (may be empty:
    // keep the add-on's defaults) are handed over before Initialize.
    bool Load(const std::string& path, std::string* error, const std::string& webAppURL = std::string(),
              const std::string& serviceURL = std::string());
    // Main thread. FreeData; then, running the main-thread event loop so that hand-overs still
    // arrive, waits until the add-on holds no keep-in-memory request and no host thread runs, up
    // to the unload wait limit; then runs the work handed over last and dlcloses (the module's
    // static destruction runs here). Past the limit the module stays loaded: false, and *report
    // says what is still held.
    bool Unload(std::string* report = nullptr);
    bool IsLoaded() const { return handle != nullptr; }
    void SetUnloadWaitLimit(std::chrono::milliseconds limit) { unloadWaitLimit = limit; }
    // The add-on's named limits to set, by name and value, handed over with the settings on the
    // next Load; a name the add-on does not know fails the load.
    void SetLimits(std::vector<std::pair<std::string, std::uint64_t>> values) { limits = std::move(values); }
    // The add-on's limits as its JSON text [{"name", "value", "default", "meaning"}]; "[]" when the
    // module has none or is not loaded.
    std::string DescribeLimits() const;
    // The add-on's transfers running now as its JSON text [{"thread", "kind", "name", "done",
    // "total", "elapsedMs"}] (its exported DornavelDescribeTransfers); "[]" when the module has
    // none or is not loaded.
    std::string DescribeTransfers() const;
    // The module's exported model centre (the variable "Center"); false when not loaded.
    bool ReadCenter(API_Coord3D* center) const;

    API_AddonType checkEnvironmentResult = APIAddon_DontRegister;
    API_EnvirParams envir;
    GSErrCode registerResult = NoError;
    GSErrCode initializeResult = NoError;
    GSErrCode freeDataResult = NoError;

private:
    void Close();

    void* handle = nullptr;
    bool dataFreed = false;
    std::chrono::milliseconds unloadWaitLimit = DefaultUnloadWait;
    std::vector<std::pair<std::string, std::uint64_t>> limits;
};

// What keeps a module loaded now, e.g. "1 keep-in-memory request (taken on thread "main")";
// empty when nothing does.
std::string DescribeWhatHoldsTheModule();

// The built add-on module and the project's folders, as configured at build time.
std::string DefaultAddOnPath();
std::string DefaultResourcesFolder();
std::string ProjectSourceFolder();

}  // namespace Emulator
