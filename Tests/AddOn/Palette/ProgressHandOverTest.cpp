// The page's progress report: a call of DornavelProgress only when the page defines it, its
// texts as literals that no name can end or break, handed to the palette on the main thread.
#include "AddOnFixture.hpp"
#include "Palette/PaletteHandOver.hpp"
#include "Palette/ProgressHandOver.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

namespace {

using namespace AddOnTesting;
using nlohmann::json;

// typeof does not throw for an undeclared name, so on a page without the function the statement
// does nothing.
constexpr const char* Guard = "if (typeof DornavelProgress === \"function\") DornavelProgress(";

// The arguments of the call, read as JSON; a failure when the text is not one guarded call.
json Arguments(const std::string& text)
{
    // rfind with position 0 can match at the very start alone, which makes it a test of the
    // prefix.
    EXPECT_EQ(text.rfind(Guard, 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 2), ");") << text;
    const std::size_t start = std::string(Guard).size();
    // What stands between the guard and the closing ");" is put in brackets and parsed as a JSON
    // array. A name that broke out of its literal would leave text that does not parse or gives
    // other elements than expected.
    return json::parse("[" + text.substr(start, text.size() - start - 2) + "]");
}

TEST(ProgressCallBackText, IsOneGuardedCallWhoseTextsArePrintableAsciiLiterals)
{
    struct Case {
        const char* description;
        std::u16string name;
    };
    const Case cases[] = {
        {"a plain name", u"SmallHouse.ifc"},
        {"quotation marks and reverse solidi would end the literal", u"Plan \"A\" \\ B.pdf"},
        {"line breaks would end the statement", u"first\nsecond\r\nthird.png"},
        {"U+2028 and U+2029 end lines in older script engines", u"a\u2028b\u2029c.pdf"},
        {"letters beyond ASCII", u"Haus Müller.ifc"},
        {"a character outside the basic plane, as its surrogate pair", u"\U0001F3E0.ifc"},
        {"the end of a script element", u"</script><script>alert(1)</script>.ifc"},
        {"a closing parenthesis and semicolon", u"x\"); alert(1); (\".ifc"},
        {"the empty name", u""},
    };
    for (const Case& c : cases) {
        const GS::UniString name(c.name);
        const std::string text = ProgressCallBackText("exportPlan", name, 1536, 1u << 20).ToUtf8();
        // A byte above 0x7E fails whether char is signed or not: signed it is negative and below
        // 0x20, unsigned it is above 0x7E. The house character U+1F3E0 therefore has to arrive
        // escaped, as the pair D83C DFE0.
        for (char byte : text)
            EXPECT_TRUE(byte >= 0x20 && byte <= 0x7E) << c.description << ": " << text;
        // Parsing undoes the escapes, so equality with the name's UTF-8 shows that escaping lost
        // nothing. 1u << 20 is 1048576.
        EXPECT_EQ(Arguments(text), json::array({"exportPlan", name.ToUtf8(), 1536, 1u << 20})) << c.description;
    }
}

TEST(ProgressCallBackText, CarriesSizesBeyondThirtyTwoBitsAndAnUnknownTotal)
{
    // 2^40 + 3 is 1099511627779. Cut to 32 bits it would be 3, so a narrowed size cannot pass.
    const std::uint64_t large = (std::uint64_t(1) << 40) + 3;
    EXPECT_EQ(Arguments(ProgressCallBackText("importModel", "m.ifc", large, large).ToUtf8()),
              json::array({"importModel", "m.ifc", large, large}));
    EXPECT_EQ(Arguments(ProgressCallBackText("importModel", "m.ifc", 4096, 0).ToUtf8()),
              json::array({"importModel", "m.ifc", 4096, 0}))
        << "a total of 0: not known yet";
}

class ProgressHandOverTest : public AddOnTest {};

TEST_F(ProgressHandOverTest, AReportFromAWorkerRunsInThePageOfItsPaletteOnTheMainThread)
{
    Palette();
    const std::size_t mark = CallBackMark();
    bool taken = false;
    // The join below comes before any check, so the report has been handed over by then and taken
    // is read without a race.
    std::thread worker([&] { taken = HandOverProgress(CurrentPaletteSerial(), "exportModel", "m.ifc", 10, 20); });
    worker.join();
    ASSERT_TRUE(taken);
    EXPECT_TRUE(ProgressSince(mark).empty()) << "nothing before the main thread runs it";
    // The test's own thread plays the main thread; the queued report reaches the page in this
    // call.
    host.GetEventLoop().RunPending();
    const std::vector<std::string> reports = ProgressSince(mark);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(Arguments(reports[0]), json::array({"exportModel", "m.ifc", 10, 20}));
    EXPECT_TRUE(CallBacksSince(mark).empty()) << "a report is no call-back of the page's fixed ones";
    EXPECT_TRUE(host.calls.GetThreadViolations().empty());

    // Meant for a palette that is gone: dropped.
    const UInt64 gone = CurrentPaletteSerial();
    // The serial was read before this release. A new palette is then opened, so the late report
    // has a page it could wrongly run in; dropping it must depend on the serial and not on whether
    // a palette exists.
    DornavelPalette::Instance = GS::Ref<DornavelPalette>();
    Palette();
    const std::size_t later = CallBackMark();
    std::thread late([&] { HandOverProgress(gone, "exportModel", "m.ifc", 20, 20); });
    late.join();
    host.GetEventLoop().RunPending();
    EXPECT_TRUE(ProgressSince(later).empty());
}

}  // namespace
