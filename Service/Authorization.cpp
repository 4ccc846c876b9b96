// The client and token check, and the redaction of the records.
#include "Authorization.hpp"

namespace DornavelService {

namespace {

// Decides whether a request's headers admit it, and takes the token out of a request record before
// the record is shown. Admits and Redact share the stored token and compare against "bearer " plus
// that token through SameSecret. Redact changes the record in place, going through header values,
// the target with its parts, and the names in the form parts.
constexpr const char* TokenPlaceholder = "<token>";

// Compares without stopping at the first difference, so the time taken tells nothing of the token.
bool SameSecret(const std::string& a, const std::string& b)
{
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return difference == 0;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return;
    // The search resumes behind the inserted text, so a token of "token" turns into "<token>" once
    // instead of being found again inside it.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

bool Authorization::Admits(const HeaderList& headers) const
{
    // The counts make a repeated header fail even when both copies are right; the flags hold the
    // last copy's result.
    int clients = 0, authorizations = 0;
    bool clientOk = false, authorizationOk = false;
    for (const auto& header : headers) {
        if (SameName(header.first, ClientIdHeader)) {
            ++clients;
            clientOk = header.second == ClientId;
        } else if (SameName(header.first, AuthorizationHeader)) {
            ++authorizations;
            authorizationOk = SameSecret(header.second, "bearer " + token);
        }
    }
    return clients == 1 && clientOk && authorizations == 1 && authorizationOk;
}

void Authorization::Redact(RequestRecord& record) const
{
    for (auto& header : record.headers) {
        // A value that is not exactly the expected one is hidden whole, since it may still contain
        // the token in another form.
        if (SameName(header.first, AuthorizationHeader))
            header.second =
                SameSecret(header.second, "bearer " + token) ? std::string("bearer ") + TokenPlaceholder : "<redacted>";
        else
            ReplaceAll(header.second, token, TokenPlaceholder);
    }
    for (std::string* text : {&record.target, &record.path, &record.query})
        ReplaceAll(*text, token, TokenPlaceholder);
    for (PartRecord& part : record.parts) {
        ReplaceAll(part.name, token, TokenPlaceholder);
        ReplaceAll(part.fileName, token, TokenPlaceholder);
    }
}

}  // namespace DornavelService
