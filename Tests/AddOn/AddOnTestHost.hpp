// The shared host fixture with the add-on linked in: the palette made once for the process and
// reset to its initial fields for every test, and short ways to call DORNAPI as the page does.
#pragma once

#include "Emulator.hpp"
#include "HostFixture.hpp"
#include "Palette/DornavelPalette.hpp"
#include "Palette/Settings.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace GS {
inline void PrintTo(const UniString& text, std::ostream* os)
{
    *os << '"' << text.ToUtf8() << '"';
}
}  // namespace GS

namespace AddOnTesting {

using CallResult = Emulator::InProcessBrowser::CallResult;

// The settings this program hands the add-on before its palette exists; the service address
// comes with a trailing slash, which the add-on drops.
constexpr const char* TestWebAppURL = "http://127.0.0.1/dornavel-webapp/index.html";
constexpr const char* TestServiceURL = "http://127.0.0.1/dornavel-api/";
constexpr const char* TestServiceBaseURL = "http://127.0.0.1/dornavel-api";

inline DG::JSBaseRef Js(const std::string& json)
{
    return Emulator::JSValueFromJSON(json);
}

// What a call answered, as one readable text: "string:…", "bool:…", "array[…]" or "error:…".
inline std::string Describe(const CallResult& result)
{
    if (!result.ok)
        return "error:" + result.error;
    if (auto single = GS::DynamicCast<DG::JSValue>(result.value)) {
        switch (single->GetType()) {
        case DG::JSValue::STRING:
            return "string:" + single->GetString().ToUtf8();
        case DG::JSValue::BOOL:
            return single->GetBool() ? "bool:true" : "bool:false";
        default:
            return "value:" + Emulator::JSValueToJSON(result.value);
        }
    }
    if (auto array = GS::DynamicCast<DG::JSArray>(result.value)) {
        std::string text = "array[";
        bool first = true;
        for (const DG::JSBaseRef& item : array->GetItemArray()) {
            auto single = GS::DynamicCast<DG::JSValue>(item);
            text += (first ? "" : ",") + (single != nullptr && single->GetType() == DG::JSValue::STRING
                                              ? single->GetString().ToUtf8()
                                              : std::string("<not a string>"));
            first = false;
        }
        return text + "]";
    }
    return "other:" + Emulator::JSValueToJSON(result.value);
}

class AddOnTest : public ::HostTest {
protected:
    void SetUp() override
    {
        ::HostTest::SetUp();
        Center = API_Coord3D{};
        DornavelPalette& palette = Palette();
        palette.addComponentFlag = false;
        palette.ifcFileName.Clear();
        palette.ifcExportResponse.Clear();
        palette.planExportResponse.Clear();
        palette.snapshotResponse.Clear();
        host.ClearExecutedJS();
        host.ClearLog();
    }

    void TearDown() override
    {
        EXPECT_EQ(Emulator::LiveHandleCount(), handlesAtStart) << "host memory handles left alive";
        ::HostTest::TearDown();
    }

    // One palette for the whole test program: the add-on never destroys it while it runs.
    static DornavelPalette& Palette()
    {
        if (!DornavelPalette::HasInstance()) {
            DornavelConfigure(TestWebAppURL, TestServiceURL);
            DornavelPalette::CreateInstance();
        }
        return DornavelPalette::GetInstance();
    }

    static Emulator::InProcessBrowser* Page()
    {
        return dynamic_cast<Emulator::InProcessBrowser*>(&Palette().GetBrowser().GetEngine());
    }

    static CallResult CallApi(const std::string& function, const DG::JSBaseRef& argument = DG::JSBaseRef())
    {
        Emulator::InProcessBrowser* page = Page();
        if (page == nullptr) {
            ADD_FAILURE() << "the palette's browser is not the in-process page";
            return CallResult();
        }
        return page->Call("DORNAPI", GS::UniString(function), argument);
    }

    // The host operations called since the log was cleared, without the debug builds' thread checks.
    std::vector<std::string> HostCalls() const
    {
        std::vector<std::string> calls;
        for (const Emulator::LoggedCall& call : host.GetLog()) {
            if (call.operation != "ACAPI_IsMainThread")
                calls.push_back(call.operation);
        }
        return calls;
    }

    std::vector<std::string> AlertTexts() const
    {
        std::vector<std::string> texts;
        for (const Emulator::Alert& alert : host.alerts)
            texts.push_back(alert.largeText.ToUtf8());
        return texts;
    }
};

}  // namespace AddOnTesting
