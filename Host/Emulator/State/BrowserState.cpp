// The host's browsers and the record of what the add-on did to them.
#include "State/BrowserState.hpp"

namespace Emulator {

// The pointer to the newest in-process page is left alone as well; just the two record lists are
// emptied, under the lock that the recording methods take.
void BrowserState::Reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    loadedURLs.clear();
    executedJS.clear();
}

std::shared_ptr<DG::BrowserEngine> BrowserState::MakeEngine(DG::BrowserBase& browser)
{
    // Calling an empty std::function throws, so the factory is tested first.
    return factory ? factory(browser) : nullptr;
}

void BrowserState::RecordLoadedURL(const GS::UniString& url)
{
    std::lock_guard<std::mutex> lock(mutex);
    loadedURLs.push_back(url);
}

void BrowserState::RecordExecutedJS(const GS::UniString& script)
{
    std::lock_guard<std::mutex> lock(mutex);
    executedJS.push_back(script);
}

std::vector<GS::UniString> BrowserState::GetLoadedURLs() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // The copy is made before the lock is released, so callers can walk it while other threads go
    // on recording.
    return loadedURLs;
}

std::vector<GS::UniString> BrowserState::GetExecutedJS() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return executedJS;
}

void BrowserState::ClearExecutedJS()
{
    std::lock_guard<std::mutex> lock(mutex);
    executedJS.clear();
}

}  // namespace Emulator
