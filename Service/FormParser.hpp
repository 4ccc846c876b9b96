// A streaming reader of multipart/form-data bodies: parts and their data are handed on as the
// bytes arrive, holding no more than a part's head and a delimiter's length of data.
// (cpp-httplib's own reader does the same a few bytes at a time, at a fifth of the speed of the
// clients that benchmarks compare against this service.)
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace DornavelService {

class FormParser {
public:
    struct Part {
        std::string name;
        std::string fileName;  // as sent, between the quotes
        std::string contentType;
    };
    using PartStart = std::function<void(const Part&)>;
    using PartData = std::function<void(const char* data, std::size_t size)>;

    // The boundary of a "multipart/form-data; boundary=..." content type; false for other types.
    static bool BoundaryOf(const std::string& contentType, std::string* boundary);

    FormParser(const std::string& boundary, PartStart start, PartData data);

    // False once the body is not a well-formed form.
    bool Feed(const char* data, std::size_t size);
    // Whether the body ended with the closing delimiter.
    bool Complete() const { return state == State::Done; }

private:
    enum class State { Delimiter, AfterDelimiter, Head, Data, Done, Failed };

    bool Step();  // one step over the buffered bytes; false when more bytes are needed
    bool ReadHead(const std::string& head);

    std::string delimiter;  // CR LF "--" boundary
    PartStart start;
    PartData data;
    State state = State::Delimiter;
    std::string buffer;
    std::size_t position = 0;  // start of the unread bytes in buffer
};

}  // namespace DornavelService
