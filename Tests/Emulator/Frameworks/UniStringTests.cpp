// GS::UniString: the UTF-8 codec and the text operations.
#include "GSRoot.hpp"

#include <gtest/gtest.h>

namespace {

// Checks GS::UniString from its UTF-8 decoding and encoding to searching, cutting, replacing,
// comparing and hashing. Lengths and positions count UTF-16 units, and a failed search answers
// MaxUIndex. In this table backToUtf8 differs from utf8 where the input is malformed, because the
// replacement character is encoded on the way out. Later tests mix ASCII texts with wider ones and
// expect the same answers whichever way a text was made.
struct Utf8Case {
    const char* description;
    std::string utf8;
    std::u16string utf16;    // expected units
    std::string backToUtf8;  // expected text after the round trip
};

TEST(UniString, Utf8ConvertsToUtf16AndBack)
{
    // Some literals are split because a hex escape swallows following hex digits, such as the "e"
    // after \x9F. Among the malformed cases, C0 AF would decode to "/", ED A0 80 to the surrogate
    // D800, and F4 90 80 80 to 0x110000, one past the highest code point. Each whole sequence
    // gives a single U+FFFD.
    const Utf8Case cases[] = {
        {"ASCII", "Hello, world", u"Hello, world", "Hello, world"},
        {"empty", "", u"", ""},
        {"German umlauts and sharp s",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xC3\x84rger",
         u"Gr\u00FC\u00DFe \u00C4rger",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xC3\x84rger"},
        {"CJK, three bytes each", "\xE5\xBB\xBA\xE7\xAD\x91", u"\u5EFA\u7B51", "\xE5\xBB\xBA\xE7\xAD\x91"},
        {"emoji, four bytes, a surrogate pair", "a\xF0\x9F\x8F\xA0z", u"a\U0001F3E0z", "a\xF0\x9F\x8F\xA0z"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        // Malformed input: each bad sequence becomes one U+FFFD, the bytes around it survive.
        {"stray continuation byte",
         "a\x80"
         "b",
         u"a\uFFFDb",
         "a\xEF\xBF\xBD"
         "b"},
        {"invalid lead byte",
         "a\xFF"
         "b",
         u"a\uFFFDb",
         "a\xEF\xBF\xBD"
         "b"},
        {"truncated sequence before ASCII",
         "a\xE5\xBB"
         "b",
         u"a\uFFFDb",
         "a\xEF\xBF\xBD"
         "b"},
        {"truncated sequence at the end", "a\xF0\x9F\x8F", u"a\uFFFD", "a\xEF\xBF\xBD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD", "\xEF\xBF\xBD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD", "\xEF\xBF\xBD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD", "\xEF\xBF\xBD"},
    };
    for (const Utf8Case& c : cases) {
        GS::UniString text(c.utf8);
        EXPECT_EQ(text.ToUtf16(), c.utf16) << c.description;
        EXPECT_EQ(text.ToUtf8(), c.backToUtf8) << c.description;
        // The way through a C string must also give an equal text; none of the cases contains a
        // zero character that would end it early.
        EXPECT_EQ(GS::UniString(text.ToCStr().Get()), text) << c.description;
    }
}

TEST(UniString, LoneSurrogatesBecomeReplacementCharacterInUtf8)
{
    // In the last case the first D83C is followed by another high surrogate and is replaced alone;
    // the second pairs with DFE0 and becomes the four bytes of U+1F3E0.
    const struct {
        const char* description;
        std::u16string units;
        std::string utf8;
    } cases[] = {
        {"lone high surrogate at the end", std::u16string(u"a") + char16_t(0xD83C), "a\xEF\xBF\xBD"},
        {"lone high surrogate before text", std::u16string(1, char16_t(0xD83C)) + u"b",
         "\xEF\xBF\xBD"
         "b"},
        {"lone low surrogate", std::u16string(1, char16_t(0xDFE0)), "\xEF\xBF\xBD"},
        {"two high surrogates then a low one", std::u16string{char16_t(0xD83C), char16_t(0xD83C), char16_t(0xDFE0)},
         "\xEF\xBF\xBD\xF0\x9F\x8F\xA0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GS::UniString(c.units).ToUtf8(), c.utf8) << c.description;
}

TEST(UniString, LengthCountsUtf16Units)
{
    EXPECT_EQ(GS::UniString("\xC3\xBC").GetLength(), 1u);
    // Four bytes of UTF-8 become a surrogate pair, hence two units for one visible character.
    EXPECT_EQ(GS::UniString("\xF0\x9F\x8F\xA0").GetLength(), 2u);
    // Index 2 equals the length, so the position just past the end already throws.
    EXPECT_THROW(GS::UniString("ab")[2], GS::IndexOutOfRangeException);
}

TEST(UniString, SearchFindsFirstAndLast)
{
    GS::UniString text("a/b/c");
    EXPECT_EQ(text.FindFirst("/"), 1u);
    // The second argument is the start position: from 2 the slash at 1 is skipped and the one at 3
    // is found.
    EXPECT_EQ(text.FindFirst("/", 2), 3u);
    EXPECT_EQ(text.FindLast("/"), 3u);
    EXPECT_EQ(text.FindFirst("x"), MaxUIndex);
    EXPECT_EQ(text.FindLast("x"), MaxUIndex);
    // A start beyond the end means "not found" and does not throw.
    EXPECT_EQ(text.FindFirst("a", 99), MaxUIndex);
    EXPECT_TRUE(text.Contains("b/c"));
    EXPECT_TRUE(text.BeginsWith("a/"));
    EXPECT_TRUE(text.EndsWith("/c"));
    EXPECT_FALSE(text.BeginsWith("a/b/c/d"));
    EXPECT_FALSE(text.EndsWith("b"));
    EXPECT_TRUE(text.BeginsWith(""));
}

TEST(UniString, SubstringsAreClampedAtTheEnd)
{
    GS::UniString text("abcdef");
    EXPECT_EQ(text.GetSubstring(2, 3), GS::UniString("cde"));
    // Only two units remain from position 4, so asking for 100 gives "ef". A start at or beyond
    // the end gives an empty text, where indexing would throw.
    EXPECT_EQ(text.GetSubstring(4, 100), GS::UniString("ef"));
    EXPECT_EQ(text.GetSubstring(6, 1), GS::UniString());
    EXPECT_EQ(text.GetSubstring(60, 1), GS::UniString());
    EXPECT_EQ(text.GetPrefix(10), text);
    EXPECT_EQ(text.GetSuffix(2), GS::UniString("ef"));
    EXPECT_EQ(text.GetSuffix(10), text);
}

TEST(UniString, ReplaceAllCountsReplacements)
{
    // Inserted text is not searched again: "aa" with "a" replaced by "aa" gives two replacements
    // and ends at "aaaa". In "aaa" the match takes the first two units and leaves one "a", giving
    // "ba".
    const struct {
        const char* description;
        const char* text;
        const char* what;
        const char* with;
        USize count;
        const char* result;
    } cases[] = {
        {"every slash", "a/b/c", "/", "_", 2, "a_b_c"},
        {"longer replacement", "aa", "a", "aa", 2, "aaaa"},
        {"non-overlapping from the left", "aaa", "aa", "b", 1, "ba"},
        {"nothing found", "abc", "x", "y", 0, "abc"},
        {"empty search text replaces nothing", "abc", "", "y", 0, "abc"},
        {"removal", "a-b-c", "-", "", 2, "abc"},
    };
    for (const auto& c : cases) {
        GS::UniString text(c.text);
        EXPECT_EQ(text.ReplaceAll(c.what, c.with), c.count) << c.description;
        EXPECT_EQ(text, GS::UniString(c.result)) << c.description;
    }
}

TEST(UniString, CaseChangeTouchesAsciiLetters)
{
    // The umlaut has an upper-case form but must come through both calls unchanged.
    GS::UniString text("Ab1-\xC3\xBC");
    EXPECT_EQ(text.ToUpperCase(), GS::UniString("AB1-\xC3\xBC"));
    EXPECT_EQ(text.ToLowerCase(), GS::UniString("ab1-\xC3\xBC"));
}

// ASCII texts are held one byte per unit and all others as UTF-16: every operation must give the
// same answer whichever forms meet, and a text that becomes ASCII equals, orders and hashes like
// the same text made ASCII from the start.
TEST(UniString, TextsOfBothFormsBehaveAsTheirUnits)
{
    const GS::UniString ascii("Wall 12");
    const GS::UniString umlaut("Wand \xC3\xBC");  // "Wand ü"
    EXPECT_EQ(ascii + umlaut, GS::UniString("Wall 12Wand \xC3\xBC"));
    // 7 units and 6 units: the umlaut counts once although it takes two bytes in UTF-8.
    EXPECT_EQ((ascii + umlaut).GetLength(), 13u);
    EXPECT_EQ(umlaut + ascii, GS::UniString(u"Wand \u00FCWall 12"));
    EXPECT_EQ(umlaut.FindFirst("nd"), 2u) << "an ASCII text inside a wide one";
    EXPECT_EQ(ascii.FindFirst("\xC3\xBC"), MaxUIndex) << "a wide text is never inside an ASCII one";
    // In "Wand üWand ü" the second word starts at 6, so its "d" stands at 9.
    EXPECT_EQ((umlaut + umlaut).FindLast(GS::UniString(u"d \u00FC")), 9u);
    EXPECT_TRUE(umlaut.BeginsWith("Wa"));
    EXPECT_FALSE(ascii.EndsWith(GS::UniString(u"2\u00FC")));
    EXPECT_TRUE((ascii + umlaut).EndsWith(umlaut));
    EXPECT_EQ(umlaut[5], u'\u00FC');
    EXPECT_EQ(ascii[0], u'W');

    // Made ASCII by a substring or a replacement: the same text as the ASCII one, in a hash table too.
    const GS::UniString cut = (ascii + umlaut).GetPrefix(7);
    // Replacing the only unit beyond ASCII leaves a text that must go back to the one-byte form,
    // which GetAscii below confirms by not being null.
    GS::UniString replaced("Wall 1\xC3\xBC");
    EXPECT_EQ(replaced.ReplaceAll(GS::UniString(u"\u00FC"), "2"), 1u);
    for (const GS::UniString& made : {cut, replaced}) {
        EXPECT_EQ(made, ascii);
        EXPECT_EQ(made.GetHashValue(), ascii.GetHashValue());
        EXPECT_NE(made.GetAscii(), nullptr);
    }
    GS::UniStringHashTable<int> table;
    table.Put(ascii, 1);
    // Stored under one text and looked up with another: this works only if both the hash and the
    // comparison ignore how the text was made.
    EXPECT_TRUE(table.ContainsKey(cut));
    // The hash is that of the UTF-16 units, whichever form holds the text.
    EXPECT_EQ(GS::UniString(u"Wall 12").GetHashValue(), std::hash<std::u16string>()(u"Wall 12"));
    EXPECT_EQ(GS::UniString(std::u16string(256, u'x')).ToUtf8(), std::string(256, 'x'));
    EXPECT_EQ(GS::UniString(std::string(300, 'y')).GetHashValue(),
              std::hash<std::u16string>()(std::u16string(300, u'y')));

    // Ordered by units: "z" (0x7A) before "ü" (0xFC), a prefix before its longer text.
    EXPECT_TRUE(GS::UniString("z") < GS::UniString(u"\u00FC"));
    // The first unit decides, so the longer "zz" does not come after "ü".
    EXPECT_FALSE(GS::UniString(u"\u00FC") < GS::UniString("zz"));
    EXPECT_TRUE(GS::UniString("Wand") < umlaut);
    EXPECT_TRUE(GS::UniString(u"Wand \u00FB") < umlaut);
}

TEST(UniString, AnAsciiTextIsTakenOverWithoutACopy)
{
    // Long enough that std::string keeps it on the heap; a short string sits inside the object,
    // and moving it would change its address.
    std::string bytes(100000, 'a');
    // Taken before the move and used just for comparing addresses.
    const char* buffer = bytes.data();
    const GS::UniString text(std::move(bytes), GS::CC_Default);
    ASSERT_NE(text.GetAscii(), nullptr);
    EXPECT_EQ(text.GetAscii()->data(), buffer);
    EXPECT_EQ(text.GetLength(), 100000u);
    // Bytes beyond ASCII are decoded as from any other text.
    std::string umlauts(10, '\xC3');
    // C3 opens a two-byte sequence, but another C3 cannot continue it, so each of the ten bytes
    // becomes its own U+FFFD.
    EXPECT_EQ(GS::UniString(std::move(umlauts)).ToUtf16(), std::u16string(10, u'\uFFFD'));
}

}  // namespace
