// Fuzz target: the console's line splitter, fed the input in pieces that the input's first byte
// chooses, against a plain splitter of the whole text: the same lines, none over the limit.
#include "LineSplitter.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t Limit = 16;

using Lines = std::vector<std::pair<bool, std::string>>;  // (too long, text)

Lines Plainly(const std::string& text)
{
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool terminated = end != std::string::npos;
        if (!terminated)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > Limit)
            lines.emplace_back(true, std::string());
        else
            lines.emplace_back(false, line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 32;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Console::LineSplitter splitter(Limit);
    Lines lines;
    const auto collect = [&lines](Console::LineSplitter::Line line) {
        if (line.text.size() > Limit || (line.tooLong && !line.text.empty()))
            std::abort();
        lines.emplace_back(line.tooLong, std::move(line.text));
    };
    for (std::size_t at = 0; at < text.size(); at += piece)
        splitter.Feed(text.data() + at, std::min(piece, text.size() - at), collect);
    splitter.Finish(collect);
    if (lines != Plainly(text))
        std::abort();
    return 0;
}
