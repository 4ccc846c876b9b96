// STEP string literals both ways (the forms IFC++ gets wrong among them) and argument splitting.
#include "Ifc/StepText.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Emulator::Ifc::CollectStepReferences;
using Emulator::Ifc::DecodeStepString;
using Emulator::Ifc::EncodeStepString;
using Emulator::Ifc::SplitStepArguments;
using Emulator::Ifc::StepReferenceDepth;

struct EncodeCase {
    const char* text;            // UTF-8
    const char* literal;         // as written to the file
    const char* back = nullptr;  // what reading it gives, when not the text
};

const EncodeCase EncodeCases[] = {
    {"", "''"},
    {"Wall 1", "'Wall 1'"},
    {"it's", "'it''s'"},
    {"back\\slash", "'back\\\\slash'"},
    {"K\xC3\xBC"
     "che",
     "'K\\X2\\00FC\\X0\\che'"},                              // ü: Latin-1, still in \X2\ .
    {"\xE4\xB8\xAD\xE6\x96\x87", "'\\X2\\4E2D6587\\X0\\'"},  // one run for neighbouring characters
    {"a\xF0\x9F\x98\x80"
     "b",
     "'a\\X4\\0001F600\\X0\\b'"},                                            // beyond the BMP: \X4\, not a cut \X2\ .
    {"\xC3\xA9\xF0\x9D\x84\x9E", "'\\X2\\00E9\\X0\\\\X4\\0001D11E\\X0\\'"},  // one run ends before the other
    {"tab\there", "'tab\\X2\\0009\\X0\\here'"},                              // control characters are not printable
    {"bad\xFF", "'bad\\X2\\FFFD\\X0\\'", "bad\xEF\xBF\xBD"},                 // not UTF-8
    {"\\X2\\0041\\X0\\", "'\\\\X2\\\\0041\\\\X0\\\\'"},  // text that looks like an escape stays text
};

TEST(IfcStepText, EncodesTextsAsPlainAscii)
{
    for (const EncodeCase& c : EncodeCases) {
        const std::string literal = EncodeStepString(c.text);
        EXPECT_EQ(literal, c.literal) << c.text;
        for (char byte : literal)
            EXPECT_TRUE(byte >= 0x20 && byte <= 0x7E) << c.text;
        EXPECT_EQ(DecodeStepString(literal), c.back != nullptr ? c.back : c.text) << c.literal;
    }
}

struct DecodeCase {
    const char* literal;
    const char* text;  // UTF-8
};

const DecodeCase DecodeCases[] = {
    {"'a''b'", "a'b"},
    {"'a\\\\b'", "a\\b"},
    {"'\\X2\\00FC\\X0\\'", "\xC3\xBC"},
    {"'\\X2\\00fc\\X0\\'", "\xC3\xBC"},              // lower-case digits
    {"'\\X2\\D83DDE00\\X0\\'", "\xF0\x9F\x98\x80"},  // a surrogate pair in \X2\ .
    {"'\\X4\\0001F600\\X0\\'", "\xF0\x9F\x98\x80"},
    {"'\\X\\E9t\\X\\E9'", "\xC3\xA9t\xC3\xA9"},  // ISO 8859-1 in hexadecimal
    {"'\\S\\i'", "\xC3\xA9"},                    // 'i' + 128 = é
    {"'\\PA\\\\S\\i'", "\xC3\xA9"},              // the default page named
    {"'K\xC3\xBC"
     "che'",
     "K\xC3\xBC"
     "che"},  // raw UTF-8, as later editions allow
    {"'K\xFC"
     "che'",
     "K\xC3\xBC"
     "che"},                                   // raw ISO 8859-1
    {"'\\X2\\00F\\X0\\'", "\\X2\\00F\\X0\\"},  // a cut group is kept as written
    {"'\\X2\\00FC'", "\\X2\\00FC"},            // an unclosed run too
    {"'\\Q\\'", "\\Q\\"},
    {"'\\X2\\D83D\\X0\\'", "\xEF\xBF\xBD"},  // a lone surrogate
};

TEST(IfcStepText, DecodesEveryStringForm)
{
    for (const DecodeCase& c : DecodeCases)
        EXPECT_EQ(DecodeStepString(c.literal), c.text) << c.literal;
}

struct SplitCase {
    const char* arguments;
    std::size_t count;
    std::vector<std::string> expected;
};

TEST(IfcStepText, SplitsTopLevelArguments)
{
    const SplitCase cases[] = {
        {"'a',$,'b'", 3, {"'a'", "$", "'b'"}},
        {" 'a' , #12 ,(1.,2.)", 5, {"'a'", "#12", "(1.,2.)"}},
        {"'x,y',(#1,(#2,#3)),.T.,4", 2, {"'x,y'", "(#1,(#2,#3))"}},
        {"'it''s, here','(',')'", 3, {"'it''s, here'", "'('", "')'"}},  // quotes and parentheses in strings
        {"$ /* a, comment */, $", 3, {"$ /* a, comment */", "$"}},
        {"", 3, {}},
    };
    for (const SplitCase& c : cases) {
        const std::vector<std::string_view> parts = SplitStepArguments(c.arguments, c.count);
        EXPECT_EQ(std::vector<std::string>(parts.begin(), parts.end()), c.expected) << c.arguments;
    }
}

TEST(IfcStepText, CollectsReferencesOutsideStringsAndComments)
{
    std::vector<long> ids;
    CollectStepReferences("#12,'#13 in a string',(#1,(#2)) /* #14 */ ,'it''s #15',#3", &ids);
    EXPECT_EQ(ids, (std::vector<long>{12, 1, 2, 3}));
}

struct DepthCase {
    const char* why;
    std::vector<std::pair<long, std::vector<long>>> instances;
    std::size_t depth;
    long start;
};

TEST(IfcStepText, MeasuresTheLongestChainOfReferences)
{
    const DepthCase cases[] = {
        {"none", {}, 0, 0},
        {"one alone", {{1, {}}}, 1, 1},
        {"a chain written backwards", {{3, {}}, {2, {3}}, {1, {2}}}, 3, 1},
        {"a chain written forwards", {{1, {2}}, {2, {3}}, {3, {}}}, 3, 1},
        {"the longer of two branches", {{1, {2, 4}}, {2, {3}}, {3, {}}, {4, {}}}, 3, 1},
        {"a shared part counted once per chain", {{1, {3}}, {2, {3}}, {3, {4}}, {4, {}}}, 3, 1},
        // Bad rows of a file still give a depth: a missing id and a cycle end their chains.
        {"a reference to an id not in the file", {{1, {99}}, {2, {1}}}, 2, 2},
        {"a cycle", {{1, {2}}, {2, {3}}, {3, {1}}}, 3, 1},
    };
    for (const DepthCase& c : cases) {
        StepReferenceDepth depth;
        for (const auto& [id, references] : c.instances)
            depth.Add(id, references);
        long start = -1;
        EXPECT_EQ(depth.Longest(&start), c.depth) << c.why;
        EXPECT_EQ(start, c.start) << c.why;
    }

    // A chain far longer than any call stack would take is measured all the same.
    StepReferenceDepth chain;
    const long length = 1000000;
    for (long id = 1; id <= length; ++id)
        chain.Add(id, id == 1 ? std::vector<long>() : std::vector<long>{id - 1});
    long start = 0;
    EXPECT_EQ(chain.Longest(&start), std::size_t(length));
    EXPECT_EQ(start, length);
}

}  // namespace
