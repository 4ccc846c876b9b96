// Splits the console's input into lines in linear time, with a length limit. A line ends at "\n";
// a "\r" before it is dropped. A line longer than the limit is reported once, without its text,
// and its bytes are skipped to its end, so that no line costs more memory than the limit.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace Console {

// The longest console line (the command and its argument, without the line end).
constexpr std::size_t MaxLineBytes = std::size_t(64) << 20;

class LineSplitter {
public:
    struct Line {
        std::string text;      // empty when tooLong
        bool tooLong = false;  // the line had more than the limit's bytes; its text is dropped
    };
    using LineHandler = std::function<void(Line line)>;

    explicit LineSplitter(std::size_t maxLineBytes = MaxLineBytes) : maxLineBytes(maxLineBytes) {}

    // Takes the next bytes of input; `onLine` receives every line they complete, in order.
    void Feed(const char* data, std::size_t size, const LineHandler& onLine);
    // End of input: a last line without its "\n" is a line too.
    void Finish(const LineHandler& onLine);

private:
    void Emit(const LineHandler& onLine);

    std::size_t maxLineBytes;
    std::string pending;    // the current line so far, at most maxLineBytes + 1 bytes
    bool skipping = false;  // the current line is already too long
    bool started = false;   // bytes of the current line have arrived
};

}  // namespace Console
