// The console's line splitter.
#include "LineSplitter.hpp"

#include <cstring>

namespace Console {

// Bytes after the last "\n" stay in `pending`, so a line may be spread over several calls. Each
// byte is searched once, which keeps the work linear.
void LineSplitter::Feed(const char* data, std::size_t size, const LineHandler& onLine)
{
    const char* end = data + size;
    while (data < end) {
        const void* found = std::memchr(data, '\n', std::size_t(end - data));
        const char* lineEnd = found != nullptr ? static_cast<const char*>(found) : end;
        const std::size_t length = std::size_t(lineEnd - data);
        // An empty line counts as started too; after a completed line this is false again, so
        // Finish adds no extra line.
        started = started || length > 0 || found != nullptr;
        if (!skipping) {
            // One byte beyond the limit is kept: a "\r" there may still end the line in time.
            const std::size_t room = maxLineBytes + 1 - pending.size();
            // With a limit of 4, "abcd\r" fits the room of 5, while "abcdef" starts skipping.
            if (length > room) {
                skipping = true;
                pending.clear();
                pending.shrink_to_fit();
            } else {
                pending.append(data, length);
            }
        }
        if (found == nullptr)
            return;
        Emit(onLine);
        data = lineEnd + 1;
    }
}

void LineSplitter::Finish(const LineHandler& onLine)
{
    if (started)
        Emit(onLine);
}

void LineSplitter::Emit(const LineHandler& onLine)
{
    Line line;
    if (!skipping && !pending.empty() && pending.back() == '\r')
        pending.pop_back();
    // Tested after the "\r" is gone: with a limit of 4, "abcd\r" passes and "abcde" is too long.
    if (skipping || pending.size() > maxLineBytes)
        line.tooLong = true;
    else
        line.text.swap(pending);
    pending.clear();
    skipping = false;
    started = false;
    onLine(std::move(line));
}

}  // namespace Console
