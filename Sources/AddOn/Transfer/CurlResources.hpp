// Owners of libcurl's resources: an easy handle, a header list and a MIME form each end with their
// owner, so that no path out of a transfer leaks one. libcurl's process-wide state is set up once.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

// Main thread (libcurl's global set-up is not thread-safe): sets up libcurl for the process once;
// it is torn down with the module. False when libcurl could not be set up.
bool PrepareCurl();

namespace Detail {
struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeFree {
    void operator()(curl_mime* form) const { curl_mime_free(form); }
};
}  // namespace Detail

// One transfer's easy handle; never shared between threads.
class CurlEasyHandle {
public:
    CurlEasyHandle() : handle(curl_easy_init()) {}
    CURL* Get() const { return handle.get(); }
    explicit operator bool() const { return bool(handle); }

private:
    std::unique_ptr<CURL, Detail::EasyCleanup> handle;
};

// The request's header lines, in the order appended. libcurl reads the list while the transfer
// runs, so it must outlive every perform of the handle it is set on.
class CurlHeaderList {
public:
    // False when libcurl could not add the line; the list is then left as it was.
    bool Append(const std::string& line);
    curl_slist* Get() const { return list.get(); }

private:
    std::unique_ptr<curl_slist, Detail::HeaderListFree> list;
};

// A multipart form made for one easy handle; it must outlive every perform of that handle.
class CurlMimeForm {
public:
    // False when libcurl could not make the form.
    bool Create(CURL* handle)
    {
        form.reset(curl_mime_init(handle));
        return bool(form);
    }
    curl_mime* Get() const { return form.get(); }

private:
    std::unique_ptr<curl_mime, Detail::MimeFree> form;
};
