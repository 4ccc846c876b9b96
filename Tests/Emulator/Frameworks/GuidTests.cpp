// GS::Guid and API_Guid: text form, parsing, byte order and generation.
#include "APIdefs.hpp"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace {

TEST(Guid, ParsesIntoHostByteOrder)
{
    GS::Guid guid;
    ASSERT_EQ(guid.ConvertFromString("{7498d1c2-c932-48ec-b06c-98fb0cc9c1ee}"), NoError);
    // The first three groups are stored low byte first, the last eight bytes in the order of the
    // text: 7498d1c2 becomes C2 D1 98 74, c932 becomes 32 C9 and 48ec becomes EC 48, while b06c
    // and the node stay as written.
    const UInt8 expected[16] = {0xC2, 0xD1, 0x98, 0x74, 0x32, 0xC9, 0xEC, 0x48,
                                0xB0, 0x6C, 0x98, 0xFB, 0x0C, 0xC9, 0xC1, 0xEE};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(guid.GetBytes().data[i], expected[i]) << "byte " << i;

    // Seen through the fields, the swapped bytes read as the numbers in the text again: C2 D1 98
    // 74 is time_low 0x7498D1C2.
    API_Guid apiGuid = GSGuid2APIGuid(guid);
    EXPECT_EQ(apiGuid.time_low, 0x7498D1C2u);
    EXPECT_EQ(apiGuid.time_mid, 0xC932u);
    EXPECT_EQ(apiGuid.time_hi_and_version, 0x48ECu);
    EXPECT_EQ(apiGuid.clock_seq_hi_and_reserved, 0xB0u);
    EXPECT_EQ(apiGuid.clock_seq_low, 0x6Cu);
    EXPECT_EQ(apiGuid.node[0], 0x98u);
    EXPECT_EQ(apiGuid.node[5], 0xEEu);
}

TEST(Guid, PrintsUpperCaseAndReadsBack)
{
    // Four spellings of one GUID, so a single upper case text without braces is the expected print
    // for each.
    const struct {
        const char* description;
        const char* text;
    } cases[] = {
        {"lower case in braces", "{7498d1c2-c932-48ec-b06c-98fb0cc9c1ee}"},
        {"lower case bare", "7498d1c2-c932-48ec-b06c-98fb0cc9c1ee"},
        {"upper case", "7498D1C2-C932-48EC-B06C-98FB0CC9C1EE"},
        {"mixed case", "7498d1C2-c932-48Ec-B06c-98fb0CC9c1ee"},
    };
    for (const auto& c : cases) {
        GS::Guid guid;
        ASSERT_EQ(guid.ConvertFromString(c.text), NoError) << c.description;
        EXPECT_EQ(guid.ToUniString().ToUtf8(), "7498D1C2-C932-48EC-B06C-98FB0CC9C1EE") << c.description;
        // The API functions must agree with GS::Guid in both directions, or a GUID would change on
        // its way between the two types.
        EXPECT_EQ(APIGuidToString(GSGuid2APIGuid(guid)), guid.ToUniString()) << c.description;
        EXPECT_EQ(APIGuidFromString(c.text), GSGuid2APIGuid(guid)) << c.description;
        GS::Guid again;
        ASSERT_EQ(again.ConvertFromString(guid.ToUniString()), NoError) << c.description;
        EXPECT_EQ(again, guid) << c.description;
    }
}

TEST(Guid, RejectsMalformedTextAndKeepsItsValue)
{
    const struct {
        const char* description;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"one digit short", "7498d1c2-c932-48ec-b06c-98fb0cc9c1e"},
        {"one digit too many", "7498d1c2-c932-48ec-b06c-98fb0cc9c1eee"},
        {"not a hex digit", "7498d1c2-c932-48ec-b06c-98fb0cc9c1eg"},
        {"hyphen in the wrong place", "7498d1c-2c932-48ec-b06c-98fb0cc9c1ee"},
        {"no hyphens", "7498d1c2c93248ecb06c98fb0cc9c1ee"},
        {"only an opening brace", "{7498d1c2-c932-48ec-b06c-98fb0cc9c1ee"},
        {"surrounding space", " 7498d1c2-c932-48ec-b06c-98fb0cc9c1ee"},
    };
    // A value other than null, so a parser that clears the GUID before it fails, or stores the
    // groups read so far, is noticed.
    GS::Guid original("11111111-2222-3333-4444-555555555555");
    for (const auto& c : cases) {
        GS::Guid guid = original;
        EXPECT_NE(guid.ConvertFromString(c.text), NoError) << c.description;
        EXPECT_EQ(guid, original) << c.description;
        // This function returns no error code: malformed text shows only as the null GUID, which a
        // caller cannot tell from the text of a real null GUID.
        EXPECT_EQ(APIGuidFromString(c.text), APINULLGuid) << c.description;
    }
    GS::Guid guid = original;
    // The cast selects the C string overload, since the function takes a GS::UniString as well.
    EXPECT_NE(guid.ConvertFromString(static_cast<const char*>(nullptr)), NoError);
    EXPECT_EQ(guid, original);
}

TEST(Guid, GeneratesDistinctVersionFourGuids)
{
    std::set<std::string> texts;
    for (int i = 0; i < 1000; ++i) {
        GS::Guid guid = GS::Guid::Generate();
        std::string text = guid.ToUniString().ToUtf8();
        // Index 14 is the first digit of the third group (8 digits, hyphen, 4 digits, hyphen),
        // which holds the version. Index 19 starts the fourth group, where the variant bits 10
        // leave only 8, 9, A or B.
        ASSERT_EQ(text[14], '4') << text;
        ASSERT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        texts.insert(text);
    }
    // The set drops duplicates, so a repeated GUID would make it smaller than the number
    // generated.
    EXPECT_EQ(texts.size(), 1000u);
}

TEST(Guid, ApiGuidsCompareHashAndConvertBothWays)
{
    API_Guid a = APIGuidFromString("00000000-0000-0000-0000-000000000001");
    API_Guid b = APIGuidFromString("00000000-0000-0000-0000-000000000002");
    EXPECT_TRUE(APIGuid2GSGuid(APINULLGuid).IsNull());
    EXPECT_NE(a, b);
    // Exactly one of the two must hold for a strict order; which GUID comes first is left open.
    EXPECT_NE(a < b, b < a);
    EXPECT_FALSE(a < a);
    EXPECT_EQ(GSGuid2APIGuid(APIGuid2GSGuid(a)), a);
    // The second a must find the first, which needs equal GUIDs to have equal hashes.
    std::unordered_set<API_Guid> set{a, b, a};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(APIGuidToString(APINULLGuid).ToUtf8(), "00000000-0000-0000-0000-000000000000");
}

}  // namespace
