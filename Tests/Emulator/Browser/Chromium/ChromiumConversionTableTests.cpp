// The script-value conversions of the add-on, fed by a real page through Chromium: every value a
// page can write converts exactly as the same value built on the host's side does in-process.
#include "ChromiumTestSupport.hpp"

#include "ScriptConversionCases.hpp"

#include <nlohmann/json.hpp>

namespace {

using namespace ConversionCases;

// "Conversions": one function per conversion, answering ConversionOutcome of its argument.
GS::Ref<DG::JSObject> ConversionsObject()
{
    auto object = GS::NewRef<DG::JSObject>(GS::UniString("Conversions"));
    for (Conversion conversion : AllConversions)
        object->AddItem(
            GS::NewRef<DG::JSFunction>(GS::UniString(ConversionName(conversion)), [conversion](DG::JSBaseRef argument) {
                return DG::JSBaseRef(GS::NewRef<DG::JSValue>(GS::UniString(ConversionOutcome(conversion, argument))));
            }));
    return object;
}

TEST_F(ChromiumTest, ConversionsOfPageValuesMatchTheTable)
{
    auto server = ChromiumTesting::StartServer();
    server->AddPage("/conversions.html", "<!DOCTYPE html><title>conversions</title>");
    std::unique_ptr<Emulator::ChromiumBrowser> page = OpenPage();
    page->LoadURL(GS::UniString(server->GetBaseURL() + "conversions.html"));
    ASSERT_TRUE(page->RegisterAsynchJSObject(ConversionsObject()));
    ASSERT_TRUE(page->WaitForLoad());

    int checked = 0;
    for (const Row& row : Rows()) {
        if (!row.pageCanPass)
            continue;
        std::string calls;
        for (Conversion conversion : AllConversions)
            calls += std::string(calls.empty() ? "" : ", ") + "Conversions." + ConversionName(conversion) + "(" +
                     row.script + ")";
        const Emulator::ChromiumBrowser::Evaluation evaluation = page->Evaluate("Promise.all([" + calls + "])");
        ASSERT_TRUE(evaluation.ok) << row.description << ": " << evaluation.error;
        const nlohmann::json outcomes = nlohmann::json::parse(evaluation.value);
        ASSERT_EQ(outcomes.size(), std::size(AllConversions)) << row.description;
        for (std::size_t i = 0; i < std::size(AllConversions); ++i)
            EXPECT_EQ(outcomes[i].get<std::string>(), row.expected[i])
                << row.description << ", " << ConversionName(AllConversions[i]);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
