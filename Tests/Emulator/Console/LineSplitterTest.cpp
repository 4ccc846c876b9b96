// The console's line splitter: lines however the input is cut, and the length limit.
#include "LineSplitter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The lines of `input` fed in pieces of `piece` bytes; an overlong line shows as "<too long>".
std::vector<std::string> Split(const std::string& input, std::size_t piece, std::size_t limit)
{
    Console::LineSplitter splitter(limit);
    std::vector<std::string> lines;
    const auto collect = [&lines](Console::LineSplitter::Line line) {
        lines.push_back(line.tooLong ? "<too long>" : line.text);
    };
    for (std::size_t at = 0; at < input.size(); at += piece)
        splitter.Feed(input.data() + at, std::min(piece, input.size() - at), collect);
    splitter.Finish(collect);
    return lines;
}

TEST(LineSplitter, LinesAreTheSameHoweverTheInputIsCut)
{
    struct Case {
        const char* description;
        std::string input;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"nothing", "", {}},
        {"one line", "state\n", {"state"}},
        {"a last line without its end", "a\nb", {"a", "b"}},
        {"empty lines are lines", "\n\n", {"", ""}},
        {"a carriage return before the end is dropped", "a\r\nb\r\n", {"a", "b"}},
        {"a carriage return elsewhere stays", "a\rb\n", {"a\rb"}},
        {"so it is before the end of input", "a\r", {"a"}},
        {"exactly the limit", "12345678\n", {"12345678"}},
        {"the limit and a carriage return", "12345678\r\n", {"12345678"}},
        {"one byte over the limit", "123456789\nnext\n", {"<too long>", "next"}},
        {"far over the limit, unterminated", std::string(1000, 'x'), {"<too long>"}},
        {"an overlong line between short ones", "a\n" + std::string(50, 'y') + "\r\nb\n", {"a", "<too long>", "b"}},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(7), std::size_t(4096)})
            EXPECT_EQ(Split(c.input, piece, 8), c.lines) << c.description << ", pieces of " << piece;
    }
}

TEST(LineSplitter, AnOverlongLineKeepsNoMoreThanTheLimit)
{
    // Tens of megabytes of one line in small pieces: the splitter holds at most the limit, and
    // what follows the line is read as usual.
    Console::LineSplitter splitter(1024);
    std::vector<Console::LineSplitter::Line> lines;
    const std::string chunk(4096, 'z');
    for (int i = 0; i < 10000; ++i)
        splitter.Feed(chunk.data(), chunk.size(),
                      [&lines](Console::LineSplitter::Line line) { lines.push_back(std::move(line)); });
    const std::string end = "\nstate\n";
    splitter.Feed(end.data(), end.size(), [&lines](Console::LineSplitter::Line line) { lines.push_back(line); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].tooLong);
    EXPECT_TRUE(lines[0].text.empty());
    EXPECT_EQ(lines[1].text, "state");
}

}  // namespace
