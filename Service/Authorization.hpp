// The client and token check that every request meets, and the token kept out of every record.
#pragma once

#include "HttpText.hpp"
#include "RequestLog.hpp"

#include <string>

namespace DornavelService {

constexpr const char* ClientIdHeader = "Dornavel-Client-Id";
constexpr const char* ClientId = "Dornavel Plugin Archicad";
constexpr const char* AuthorizationHeader = "X-Project-Authorization";

class Authorization {
public:
    explicit Authorization(std::string token) : token(std::move(token)) {}

    // Exactly one client header with this service's client id and exactly one authorization
    // header "bearer TOKEN", the names in any case.
    bool Admits(const HeaderList& headers) const;
    // The record as it may be shown: the token replaced wherever it appears.
    void Redact(RequestRecord& record) const;

private:
    std::string token;
};

}  // namespace DornavelService
