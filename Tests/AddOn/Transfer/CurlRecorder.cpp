// The wrapped libcurl functions: record, count, fail on request, then call the real ones.
#include "CurlRecorder.hpp"

#include <cstdarg>
#include <map>
#include <mutex>
#include <set>

extern "C" {
// By the convention of the linker's --wrap option, a call to curl_easy_init lands in
// __wrap_curl_easy_init, while __real_curl_easy_init reaches libcurl. The signatures here must
// match libcurl's, since C linkage lets a mismatch link unnoticed.
CURL* __real_curl_easy_init();
void __real_curl_easy_cleanup(CURL* handle);
CURLcode __real_curl_easy_setopt(CURL* handle, CURLoption option, ...);
CURLcode __real_curl_easy_perform(CURL* handle);
curl_slist* __real_curl_slist_append(curl_slist* list, const char* line);
void __real_curl_slist_free_all(curl_slist* list);
curl_mime* __real_curl_mime_init(CURL* handle);
void __real_curl_mime_free(curl_mime* form);
curl_mimepart* __real_curl_mime_addpart(curl_mime* form);
CURLcode __real_curl_mime_name(curl_mimepart* part, const char* name);
CURLcode __real_curl_mime_filedata(curl_mimepart* part, const char* path);
}

namespace CurlRecorder {

namespace {

// A failure armed by FailCall. `remaining` counts matching calls down to the one that fails;
// option 0 matches every call.
struct Failure {
    int remaining = 0;
    CURLoption option = CURLoption(0);
};

// One mutex guards everything here. The three sets hold objects that are alive now; the members
// below them are the history and the armed failures, which Reset clears.
struct State {
    std::mutex mutex;
    std::set<CURL*> handles;
    // Only the head of each list, since that pointer is what frees the whole list.
    std::set<curl_slist*> lists;
    std::set<curl_mime*> forms;
    std::vector<SetOption> options;
    // Handles in the order they were made, kept after their cleanup, so a pointer in it may be
    // dead and serves only for comparison.
    std::vector<CURL*> madeHandles;
    std::map<Call, int> counts;
    std::map<Call, Failure> failures;
};

State& Get()
{
    static State state;
    return state;
}

// Counts the call; true when it is to fail. Called with the lock held.
bool ShouldFail(State& state, Call call, CURLoption option = CURLoption(0))
{
    // Counted before any decision, so calls that are made to fail show up in CallCount too.
    ++state.counts[call];
    auto failure = state.failures.find(call);
    if (failure == state.failures.end())
        return false;
    // A call with another option passes without using up the countdown.
    if (failure->second.option != CURLoption(0) && failure->second.option != option)
        return false;
    // With nth = 2 the first matching call leaves 1 and passes; the second leaves 0 and fails.
    if (--failure->second.remaining > 0)
        return false;
    // Each armed failure fires once; later calls pass until FailCall arms another.
    state.failures.erase(failure);
    return true;
}

}  // namespace

const char* CallName(Call call)
{
    switch (call) {
    case Call::EasyInit:
        return "curl_easy_init";
    case Call::SlistAppend:
        return "curl_slist_append";
    case Call::MimeInit:
        return "curl_mime_init";
    case Call::MimeAddPart:
        return "curl_mime_addpart";
    case Call::MimeName:
        return "curl_mime_name";
    case Call::MimeFileData:
        return "curl_mime_filedata";
    case Call::EasySetOpt:
        return "curl_easy_setopt";
    case Call::EasyPerform:
        return "curl_easy_perform";
    }
    return "?";
}

// The sets of live objects are left alone: something made before the reset and not yet freed still
// counts in the Live functions.
void Reset()
{
    State& state = Get();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.options.clear();
    state.madeHandles.clear();
    state.counts.clear();
    state.failures.clear();
}

int LiveHandles()
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    return int(Get().handles.size());
}

int LiveHeaderLists()
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    return int(Get().lists.size());
}

int LiveForms()
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    return int(Get().forms.size());
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<SetOption> Options()
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    return Get().options;
}

// Takes no lock of its own: Options() locks the mutex, which is not recursive.
std::vector<std::string> OptionNames(CURL* handle)
{
    std::vector<std::string> names;
    for (const SetOption& option : Options()) {
        if (option.handle == handle)
            names.push_back(OptionName(option.option));
    }
    return names;
}

std::vector<CURL*> Handles()
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    return Get().madeHandles;
}

// Counts from now, not from the last Reset: after three performs, nth = 1 fails the fourth. Arming
// the same call again replaces its earlier failure. Only curl_easy_setopt passes an option to
// match, so for other calls `option` must stay 0 or the failure never fires.
void FailCall(Call call, int nth, CURLoption option)
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    Get().failures[call] = Failure{nth, option};
}

int CallCount(Call call)
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    auto count = Get().counts.find(call);
    return count == Get().counts.end() ? 0 : count->second;
}

std::string OptionName(CURLoption option)
{
    static const std::map<CURLoption, const char*> names = {
        {CURLOPT_CUSTOMREQUEST, "CURLOPT_CUSTOMREQUEST"},
        {CURLOPT_URL, "CURLOPT_URL"},
        {CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION"},
        {CURLOPT_DEFAULT_PROTOCOL, "CURLOPT_DEFAULT_PROTOCOL"},
        {CURLOPT_HTTPHEADER, "CURLOPT_HTTPHEADER"},
        {CURLOPT_MIMEPOST, "CURLOPT_MIMEPOST"},
        {CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION"},
        {CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA"},
        {CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL"},
        {CURLOPT_XFERINFOFUNCTION, "CURLOPT_XFERINFOFUNCTION"},
        {CURLOPT_XFERINFODATA, "CURLOPT_XFERINFODATA"},
        {CURLOPT_NOPROGRESS, "CURLOPT_NOPROGRESS"},
        {CURLOPT_CONNECTTIMEOUT_MS, "CURLOPT_CONNECTTIMEOUT_MS"},
        {CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS"},
    };
    auto name = names.find(option);
    // An option missing from the table is shown by number: CURLOPT_TIMEOUT_MS gives "option 155".
    return name == names.end() ? "option " + std::to_string(int(option)) : name->second;
}

}  // namespace CurlRecorder

using namespace CurlRecorder;

extern "C" {

CURL* __wrap_curl_easy_init()
{
    State& state = Get();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (ShouldFail(state, Call::EasyInit))
            return nullptr;
    }
    CURL* handle = __real_curl_easy_init();
    std::lock_guard<std::mutex> lock(state.mutex);
    // A null from libcurl itself is not recorded, so the live count holds real handles only.
    if (handle != nullptr) {
        state.handles.insert(handle);
        state.madeHandles.push_back(handle);
    }
    return handle;
}

void __wrap_curl_easy_cleanup(CURL* handle)
{
    {
        // Forgotten before it is freed: once freed, its address could be handed to another
        // thread's new handle, and a late erase would drop that one.
        std::lock_guard<std::mutex> lock(Get().mutex);
        Get().handles.erase(handle);
    }
    __real_curl_easy_cleanup(handle);
}

// The option arrives as the int it is passed as: va_start wants a parameter of a type that is not
// promoted.
CURLcode __wrap_curl_easy_setopt(CURL* handle, int optionNumber, ...)
{
    const CURLoption option = CURLoption(optionNumber);
    std::va_list arguments;
    va_start(arguments, optionNumber);
    // The value's kind follows from the option's number range.
    long number = 0;
    void* pointer = nullptr;
    curl_off_t offset = 0;
    SetOption record{handle, option, std::string()};
    // Each range must be read with its own type, as va_arg with a wrong one is undefined.
    // CURLOPT_NOPROGRESS (43) is read as a long, CURLOPT_URL (10002) as a pointer; callbacks, from
    // 20000, are read as pointers too.
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        number = va_arg(arguments, long);
        record.value = std::to_string(number);
    } else if (option < CURLOPTTYPE_OFF_T) {
        pointer = va_arg(arguments, void*);
        const bool isText =
            option == CURLOPT_URL || option == CURLOPT_CUSTOMREQUEST || option == CURLOPT_DEFAULT_PROTOCOL;
        // The text is copied, so the record outlives the caller's buffer. Other pointers may not
        // point to text, so their value stays empty.
        if (isText && pointer != nullptr)
            record.value = static_cast<const char*>(pointer);
    } else if (option < CURLOPTTYPE_BLOB) {
        offset = va_arg(arguments, curl_off_t);
        record.value = std::to_string(offset);
    } else {
        pointer = va_arg(arguments, void*);
    }
    va_end(arguments);
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        // Recorded before the failure check, so a refused option appears in Options() as well.
        Get().options.push_back(record);
        if (ShouldFail(Get(), Call::EasySetOpt, option))
            return CURLE_UNKNOWN_OPTION;
    }
    // The real function is variadic too, so the value must go on with the very type it was read
    // as.
    if (option < CURLOPTTYPE_OBJECTPOINT)
        return __real_curl_easy_setopt(handle, option, number);
    if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        return __real_curl_easy_setopt(handle, option, offset);
    return __real_curl_easy_setopt(handle, option, pointer);
}

CURLcode __wrap_curl_easy_perform(CURL* handle)
{
    {
        // The lock is released before the transfer, which may block for long and run callbacks;
        // one that called a wrapped function would otherwise deadlock.
        std::lock_guard<std::mutex> lock(Get().mutex);
        if (ShouldFail(Get(), Call::EasyPerform))
            return CURLE_COULDNT_CONNECT;
    }
    return __real_curl_easy_perform(handle);
}

curl_slist* __wrap_curl_slist_append(curl_slist* list, const char* line)
{
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        // As when libcurl fails, null leaves the old list untouched and still the caller's to
        // free.
        if (ShouldFail(Get(), Call::SlistAppend))
            return nullptr;
    }
    curl_slist* head = __real_curl_slist_append(list, line);
    std::lock_guard<std::mutex> lock(Get().mutex);
    // Appending to an existing list returns the same head, so three headers in one list count as
    // one.
    if (head != nullptr && list == nullptr)
        Get().lists.insert(head);
    return head;
}

void __wrap_curl_slist_free_all(curl_slist* list)
{
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        Get().lists.erase(list);
    }
    __real_curl_slist_free_all(list);
}

curl_mime* __wrap_curl_mime_init(CURL* handle)
{
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        if (ShouldFail(Get(), Call::MimeInit))
            return nullptr;
    }
    curl_mime* form = __real_curl_mime_init(handle);
    std::lock_guard<std::mutex> lock(Get().mutex);
    if (form != nullptr)
        Get().forms.insert(form);
    return form;
}

void __wrap_curl_mime_free(curl_mime* form)
{
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        // Erased before freeing for the same reason as a handle. Parts need no tracking, as
        // libcurl frees them with their form.
        Get().forms.erase(form);
    }
    __real_curl_mime_free(form);
}

curl_mimepart* __wrap_curl_mime_addpart(curl_mime* form)
{
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        if (ShouldFail(Get(), Call::MimeAddPart))
            return nullptr;
    }
    return __real_curl_mime_addpart(form);
}

CURLcode __wrap_curl_mime_name(curl_mimepart* part, const char* name)
{
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        if (ShouldFail(Get(), Call::MimeName))
            return CURLE_OUT_OF_MEMORY;
    }
    return __real_curl_mime_name(part, name);
}

CURLcode __wrap_curl_mime_filedata(curl_mimepart* part, const char* path)
{
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        // Fails before the path reaches libcurl, so the file need not be missing to test an
        // unreadable one.
        if (ShouldFail(Get(), Call::MimeFileData))
            return CURLE_READ_ERROR;
    }
    return __real_curl_mime_filedata(part, path);
}

}  // extern "C"
