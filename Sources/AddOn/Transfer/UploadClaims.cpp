// The claims of running uploads on their files.
#include "UploadClaims.hpp"

#include <map>
#include <mutex>
#include <string>

namespace {

struct Claims {
    std::mutex lock;
    std::map<std::u16string, int> counts;  // by path: the jobs that read it
};

// Built on first use. The module is unloaded only after every job has ended (each keeps it loaded),
// so no claim outlives it.
Claims& TheClaims()
{
    static Claims claims;
    return claims;
}

}  // namespace

UploadClaim::UploadClaim(const GS::UniString& path) : path(path)
{
    Claims& claims = TheClaims();
    const std::lock_guard<std::mutex> hold(claims.lock);
    ++claims.counts[path.ToUtf16()];
}

UploadClaim::~UploadClaim()
{
    Claims& claims = TheClaims();
    const std::lock_guard<std::mutex> hold(claims.lock);
    auto found = claims.counts.find(path.ToUtf16());
    if (found != claims.counts.end() && --found->second == 0)
        claims.counts.erase(found);
}

bool IsFileInUpload(const GS::UniString& path)
{
    Claims& claims = TheClaims();
    const std::lock_guard<std::mutex> hold(claims.lock);
    return claims.counts.count(path.ToUtf16()) != 0;
}
