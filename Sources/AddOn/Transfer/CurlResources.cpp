// libcurl's process-wide set-up and the header list owner.
#include "CurlResources.hpp"

namespace {

// Torn down at the module's static destruction, which the host runs only after every transfer has
// ended: each job keeps the module loaded while it exists.
struct CurlGlobal {
    CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    ~CurlGlobal()
    {
        if (result == CURLE_OK)
            curl_global_cleanup();
    }
};

}  // namespace

bool PrepareCurl()
{
    static CurlGlobal global;
    return global.result == CURLE_OK;
}

bool CurlHeaderList::Append(const std::string& line)
{
    curl_slist* longer = curl_slist_append(list.get(), line.c_str());
    if (longer == nullptr)
        return false;
    // The first append makes the list; later ones return the same head.
    list.release();
    list.reset(longer);
    return true;
}
