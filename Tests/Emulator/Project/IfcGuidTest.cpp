// The IFC GlobalId codec: known pairs both ways, and the texts it must refuse.
#include "Emulator.hpp"

#include <gtest/gtest.h>

namespace {

// Checks the conversion between GUIDs and their 22-character IFC form. The known pairs run through
// the encoder and the decoder separately, so a mistake made alike in both cannot cancel out;
// generated GUIDs then go through both in turn, and malformed texts must be refused. The GUIDs
// here are in upper case with hyphens because the decoding test compares texts exactly.
struct KnownPair {
    const char* guid;
    const char* ifcGuid;
};

// The first four are fixed by the encoding (all zero, all one, the lowest and the highest bit);
// the others were computed outside the project as the 128-bit number in base 64.
const KnownPair KnownPairs[] = {
    {"00000000-0000-0000-0000-000000000000", "0000000000000000000000"},
    {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "3$$$$$$$$$$$$$$$$$$$$$"},
    {"00000000-0000-0000-0000-000000000001", "0000000000000000000001"},
    {"80000000-0000-0000-0000-000000000000", "2000000000000000000000"},
    {"7498D1C2-C932-48EC-B06C-98FB0CC9C1EE", "1qcD72oJ98xB1icFiCoS7k"},
    {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", "0$9GJWJuaHqveC0mNeB3C1"},
    {"0123ABCD-4567-89EF-FEDC-BA9876543210", "018wlDHMU9x$xSkfXsL38G"},
};

TEST(IfcGuid, EncodesKnownPairs)
{
    // The highest-bit pair shows the layout: a 2 and 21 zeros is 2 * 64^21 = 2^127.
    for (const KnownPair& pair : KnownPairs) {
        EXPECT_EQ(Emulator::IfcGuidFromGuid(APIGuidFromString(pair.guid)), pair.ifcGuid) << pair.guid;
    }
}

TEST(IfcGuid, DecodesKnownPairs)
{
    for (const KnownPair& pair : KnownPairs) {
        API_Guid guid;
        ASSERT_TRUE(Emulator::GuidFromIfcGuid(pair.ifcGuid, &guid)) << pair.ifcGuid;
        EXPECT_EQ(APIGuidToString(guid).ToUtf8(), pair.guid) << pair.ifcGuid;
    }
}

TEST(IfcGuid, RoundTripsEveryByteOfGeneratedGuids)
{
    for (int i = 0; i < 200; ++i) {
        const API_Guid guid = GSGuid2APIGuid(GS::Guid::Generate());
        API_Guid back;
        const std::string text = Emulator::IfcGuidFromGuid(guid);
        ASSERT_TRUE(Emulator::GuidFromIfcGuid(text, &back)) << text;
        EXPECT_EQ(back, guid) << text;
    }
}

TEST(IfcGuid, RefusesTextsThatAreNotIfcGuids)
{
    struct Case {
        const char* description;
        // A std::string keeps the embedded NUL and all 22 characters. That literal is cut after \0
        // because the zeros that follow would be read as part of the octal escape.
        std::string text;
    };
    // 22 digits of 6 bits hold 132 bits, 4 more than a GUID, so the first character may only be 0
    // to 3.
    const Case cases[] = {
        {"empty", ""},
        {"21 characters", "000000000000000000000"},
        {"23 characters", "00000000000000000000000"},
        {"a hyphen, outside the alphabet", "0000000000-00000000000"},
        {"a plus sign, used by other base-64 alphabets", "000000000000000000000+"},
        {"a slash, used by other base-64 alphabets", "/000000000000000000000"},
        {"a blank", "00000000000 0000000000"},
        {"a non-ASCII letter", "00000000000000000000\xc3\xa4"},
        {"an embedded NUL", std::string("0000000000\0"
                                        "00000000000",
                                        22)},
        {"first character 4: more than 128 bits", "4000000000000000000000"},
        {"first character $: more than 128 bits", "$000000000000000000000"},
        {"a GUID text", "7498D1C2-C932-48EC-B06C-98FB0CC9C1EE"},
    };
    for (const Case& c : cases) {
        // Starts from a value that is not zero, so an output cleared or partly written by a
        // refused text shows in the comparison.
        API_Guid guid = GSGuid2APIGuid(GS::Guid("11111111-2222-3333-4444-555555555555"));
        const API_Guid before = guid;
        EXPECT_FALSE(Emulator::GuidFromIfcGuid(c.text, &guid)) << c.description;
        EXPECT_EQ(guid, before) << c.description << ": the output changed";
    }
}

}  // namespace
