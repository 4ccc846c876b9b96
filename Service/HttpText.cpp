// The shared text rules of HTTP heads.
#include "HttpText.hpp"

#include <algorithm>
#include <cctype>

namespace DornavelService {

bool SameName(const std::string& a, const std::string& b)
{
    // The size test comes first because std::equal walks B for as long as A lasts.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter for bytes above 127: tolower is undefined for negative values
               // other than EOF.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    const char* space = " \t\r";
    const std::size_t first = text.find_first_not_of(space);
    // Text of nothing but spaces ends here; substr would throw on a start of npos.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

HeaderList HeaderFields(const std::string& lines)
{
    HeaderList headers;
    for (std::size_t start = 0; start < lines.size();) {
        // A last line without LF runs to the end of the text, and START then passes the size and
        // ends the loop.
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos)
            end = lines.size();
        const std::string line = lines.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos)
            headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    return headers;
}

HeaderList RequestHeaders(const std::string& head)
{
    const std::size_t requestLineEnd = head.find('\n');
    return requestLineEnd == std::string::npos ? HeaderList() : HeaderFields(head.substr(requestLineEnd + 1));
}

}  // namespace DornavelService
