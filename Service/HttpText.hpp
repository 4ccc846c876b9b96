// The text rules of HTTP heads that the request handling and the form reader share: header names
// compared in any case, values trimmed, "Name: value" lines split.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace DornavelService {

// Header lines in the order received: name as sent, value trimmed.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Header names and parameter keys are compared without regard to case.
bool SameName(const std::string& a, const std::string& b);
std::string Lower(std::string text);
// Without the spaces, tabs and carriage returns around it.
std::string Trim(const std::string& text);

// The "Name: value" lines of LINES (ended by LF or CR LF); lines without a colon are passed over.
HeaderList HeaderFields(const std::string& lines);
// The header lines of a request head, after its request line.
HeaderList RequestHeaders(const std::string& head);

}  // namespace DornavelService
