// The streaming form reader.
#include "FormParser.hpp"

#include "HttpText.hpp"

#include <cstring>

namespace DornavelService {

namespace {

// A part's head larger than this is not a form this service takes.
constexpr std::size_t MaxPartHeadBytes = 64 * 1024;
constexpr std::size_t MaxBoundaryBytes = 70;

// The parameters after the first ";" of a header value: lower-case key to value, quotes removed.
// Quoted values are taken as sent up to the closing quote (clients escape quotes in names as %22).
template <typename Visit>
void ForEachParameter(const std::string& value, Visit visit)
{
    std::size_t at = value.find(';');
    while (at != std::string::npos && at < value.size()) {
        ++at;
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t'))
            ++at;
        const std::size_t equals = value.find('=', at);
        if (equals == std::string::npos)
            return;
        const std::string key = Lower(Trim(value.substr(at, equals - at)));
        std::size_t end;
        std::string text;
        if (equals + 1 < value.size() && value[equals + 1] == '"') {
            end = value.find('"', equals + 2);
            if (end == std::string::npos)
                end = value.size();
            text = value.substr(equals + 2, end - equals - 2);
            at = value.find(';', end);
        } else {
            end = value.find(';', equals + 1);
            text = Trim(value.substr(equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1));
            at = end;
        }
        visit(key, text);
    }
}

const char* Find(const char* data, std::size_t size, const std::string& what)
{
    return static_cast<const char*>(memmem(data, size, what.data(), what.size()));
}

}  // namespace

bool FormParser::BoundaryOf(const std::string& contentType, std::string* boundary)
{
    const std::string type = Lower(Trim(contentType.substr(0, contentType.find(';'))));
    if (type != "multipart/form-data")
        return false;
    boundary->clear();
    ForEachParameter(contentType, [&](const std::string& key, const std::string& value) {
        if (key == "boundary")
            *boundary = value;
    });
    return !boundary->empty() && boundary->size() <= MaxBoundaryBytes;
}

FormParser::FormParser(const std::string& boundary, PartStart start, PartData data)
    : delimiter("\r\n--" + boundary), start(std::move(start)), data(std::move(data)),
      // The first delimiter opens the body without a line break before it.
      buffer("\r\n")
{
}

bool FormParser::Feed(const char* bytes, std::size_t size)
{
    if (state == State::Failed)
        return false;
    if (state == State::Done)
        return true;  // the epilogue is not read
    buffer.append(bytes, size);
    while (Step()) {
    }
    // What is left is less than a delimiter, or an unfinished part head.
    buffer.erase(0, position);
    position = 0;
    return state != State::Failed;
}

bool FormParser::Step()
{
    const char* unread = buffer.data() + position;
    std::size_t available = buffer.size() - position;
    switch (state) {
    case State::Delimiter:
    case State::Data: {
        const char* found = Find(unread, available, delimiter);
        if (found != nullptr) {
            const std::size_t count = std::size_t(found - unread);
            if (state == State::Data && count > 0)
                data(unread, count);
            position += count + delimiter.size();
            state = State::AfterDelimiter;
            return true;
        }
        // All but what could be the start of a delimiter split across two pieces.
        const std::size_t keep = delimiter.size() - 1;
        if (available > keep) {
            if (state == State::Data)
                data(unread, available - keep);
            position += available - keep;
        }
        return false;
    }
    case State::AfterDelimiter: {
        // Transport padding may follow a delimiter before its line ends.
        while (available > 0 && (*unread == ' ' || *unread == '\t')) {
            ++unread;
            --available;
            ++position;
        }
        if (available < 2)
            return false;
        if (unread[0] == '-' && unread[1] == '-') {
            state = State::Done;
        } else if (unread[0] == '\r' && unread[1] == '\n') {
            position += 2;
            state = State::Head;
        } else {
            state = State::Failed;
        }
        return state == State::Head;
    }
    case State::Head: {
        std::string head;
        if (available >= 2 && unread[0] == '\r' && unread[1] == '\n') {
            position += 2;  // a part without header lines
        } else {
            const char* end = Find(unread, available, "\r\n\r\n");
            if (end == nullptr) {
                if (available > MaxPartHeadBytes)
                    state = State::Failed;
                return false;
            }
            head.assign(unread, std::size_t(end - unread) + 2);
            position += head.size() + 2;
        }
        if (!ReadHead(head)) {
            state = State::Failed;
            return false;
        }
        state = State::Data;
        return true;
    }
    case State::Done:
    case State::Failed:
        return false;
    }
    return false;
}

bool FormParser::ReadHead(const std::string& head)
{
    Part part;
    for (const auto& [name, value] : HeaderFields(head)) {
        const std::string key = Lower(Trim(name));
        if (key == "content-disposition") {
            ForEachParameter(value, [&](const std::string& parameter, const std::string& text) {
                if (parameter == "name")
                    part.name = text;
                else if (parameter == "filename")
                    part.fileName = text;
            });
        } else if (key == "content-type") {
            part.contentType = value;
        }
    }
    start(part);
    return true;
}

}  // namespace DornavelService
