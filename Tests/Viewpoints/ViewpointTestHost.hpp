// A freshly reset host with a few named elements, and short ways to build script values and call
// the palette's script object, for the viewpoint and element tests.
#pragma once

#include "Emulator.hpp"
#include "HostFixture.hpp"
#include "Palette/DornavelPalette.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

// Readable failure messages.
inline void PrintTo(const API_Guid& guid, std::ostream* os)
{
    *os << APIGuidToString(guid).ToUtf8();
}
namespace GS {
// It sits in namespace GS because GoogleTest finds PrintTo through argument-dependent lookup. The
// quotes keep empty text and trailing spaces visible in a failure message.
inline void PrintTo(const UniString& text, std::ostream* os)
{
    *os << '"' << text.ToUtf8() << '"';
}
}  // namespace GS

namespace ViewpointTest {

using HostTesting::TestGuid;

inline std::string Ifc(const API_Guid& guid)
{
    return Emulator::IfcGuidFromGuid(guid);
}

inline DG::JSBaseRef Js(const std::string& json)
{
    return Emulator::JSValueFromJSON(json);
}

inline API_Coord3D Vec(double x, double y, double z)
{
    return API_Coord3D{x, y, z};
}

// nlohmann reads a braced list as an object when each entry is a pair starting with a string, so
// Component("a", "b") gives {"ifcGuid":"a","name":"b"}.
inline nlohmann::json Component(const std::string& ifcGuid, const std::string& name)
{
    return nlohmann::json{{"ifcGuid", ifcGuid}, {"name", name}};
}

// The shared host fixture, plus the add-on's own state reset and a check that every host memory
// block the add-on received was released again.
class ViewpointHostTest : public ::HostTest {
protected:
    void SetUp() override
    {
        ::HostTest::SetUp();
        // Center and the palette instance outlive a single test, so values left by an earlier one
        // are wiped here. The palette is only cleared if it exists; setup does not create one.
        Center = API_Coord3D{};
        if (DornavelPalette::HasInstance())
            DornavelPalette::GetInstance().snapshotResponse.Clear();
    }

    void TearDown() override
    {
        // Compared before the base fixture tears down, so its cleanup cannot alter the count.
        // EXPECT rather than ASSERT lets the remaining teardown run after a mismatch.
        EXPECT_EQ(Emulator::LiveHandleCount(), handlesAtStart) << "host memory handles left alive";
        host.ClearFaults();
        ::HostTest::TearDown();
    }

    // The result of Find is dereferenced directly, so n must belong to an element currently in the
    // project.
    Emulator::Element& ElementNo(int n) { return *host.GetProject().Find(TestGuid(n)); }

    // Guids come back in the project's element order, which matters when comparing with an
    // expected list.
    std::vector<API_Guid> ShownIn3D() const
    {
        std::vector<API_Guid> shown;
        for (const Emulator::Element& element : Emulator::Host::Get().GetProject().elements) {
            if (element.shownIn3D)
                shown.push_back(element.guid);
        }
        return shown;
    }

    static DornavelPalette& Palette()
    {
        if (!DornavelPalette::HasInstance())
            DornavelPalette::CreateInstance();
        return DornavelPalette::GetInstance();
    }

    // Calls a function of the palette's script object as the page does.
    Emulator::InProcessBrowser::CallResult CallApi(const char* function, const DG::JSBaseRef& argument = {})
    {
        // Creates the palette on first use, so GetInstance below has an instance to return.
        Palette();
        // Casting a pointer gives null for another engine type, where casting a reference would
        // throw.
        auto* page =
            dynamic_cast<Emulator::InProcessBrowser*>(&DornavelPalette::GetInstance().GetBrowser().GetEngine());
        if (page == nullptr) {
            ADD_FAILURE() << "the palette's browser is not the in-process page";
            return {};
        }
        return page->Call("DORNAPI", function, argument);
    }

    // An item that is not a JSValue becomes a placeholder instead of being skipped, so three items
    // with a bad middle one still give three strings and later indexes hold.
    static std::vector<std::string> StringItems(const DG::JSBaseRef& value)
    {
        std::vector<std::string> items;
        auto* array = dynamic_cast<DG::JSArray*>(value.Get());
        if (array == nullptr) {
            ADD_FAILURE() << "not an array";
            return items;
        }
        for (const DG::JSBaseRef& item : array->GetItemArray()) {
            auto* single = dynamic_cast<DG::JSValue*>(item.Get());
            items.push_back(single != nullptr ? single->GetString().ToUtf8() : std::string("<not a value>"));
        }
        return items;
    }

    // The expectations do not stop the test, so a missing value is reported and then returned as
    // an empty string.
    static std::string StringOf(const Emulator::InProcessBrowser::CallResult& result)
    {
        auto* single = dynamic_cast<DG::JSValue*>(result.value.Get());
        EXPECT_TRUE(result.ok) << result.error;
        // The null test comes first, so GetType is not reached without a value.
        EXPECT_TRUE(single != nullptr && single->GetType() == DG::JSValue::STRING);
        return single != nullptr ? single->GetString().ToUtf8() : std::string();
    }

    // A missing value also returns false, so a caller expecting false sees its own check pass; the
    // failure then shows only through the expectations here.
    static bool BoolOf(const Emulator::InProcessBrowser::CallResult& result)
    {
        auto* single = dynamic_cast<DG::JSValue*>(result.value.Get());
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(single != nullptr && single->GetType() == DG::JSValue::BOOL);
        return single != nullptr && single->GetBool();
    }
};

}  // namespace ViewpointTest
