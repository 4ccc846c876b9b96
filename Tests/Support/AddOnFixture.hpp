// The add-on linked into the test program, run by a freshly reset host as the host runs it: the
// add-on registered and initialised, its palette made new for every test on first use and
// destroyed at the end of the test, so no field or page state passes from one test to the next;
// short ways to call DORNAPI as the page does and to read what the host saw.
#pragma once

#include "HostFixture.hpp"
#include "TestService.hpp"
#include "Palette/DornavelPalette.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

// Readable failure messages.
inline void PrintTo(const API_Guid& guid, std::ostream* os)
{
    *os << APIGuidToString(guid).ToUtf8();
}
namespace GS {
inline void PrintTo(const UniString& text, std::ostream* os)
{
    *os << '"' << text.ToUtf8() << '"';
}
}  // namespace GS

namespace AddOnTesting {

using CallResult = Emulator::InProcessBrowser::CallResult;
using HostTesting::TestGuid;

// The settings the fixture hands the add-on before its palette exists; the service address
// comes with a trailing slash, which the add-on drops.
constexpr const char* TestWebAppURL = "http://127.0.0.1/dornavel-webapp/index.html";
constexpr const char* TestServiceURL = "http://127.0.0.1/dornavel-api/";
constexpr const char* TestServiceBaseURL = "http://127.0.0.1/dornavel-api";

inline DG::JSBaseRef Js(const std::string& json)
{
    return Emulator::JSValueFromJSON(json);
}

inline std::string Ifc(const API_Guid& guid)
{
    return Emulator::IfcGuidFromGuid(guid);
}

inline API_Coord3D Vec(double x, double y, double z)
{
    return API_Coord3D{x, y, z};
}

inline nlohmann::json Component(const std::string& ifcGuid, const std::string& name)
{
    return nlohmann::json{{"ifcGuid", ifcGuid}, {"name", name}};
}

// What a call answered, as one readable text: "string:…", "bool:…", "array[…]" or "error:…".
std::string Describe(const CallResult& result);

// The add-on's named limit set for one scope, and back to its default at the scope's end.
class ScopedLimit {
public:
    ScopedLimit(const char* name, UInt64 value);
    ~ScopedLimit();
    ScopedLimit(const ScopedLimit&) = delete;
    ScopedLimit& operator=(const ScopedLimit&) = delete;

private:
    const char* name;
};

class AddOnTest : public ::HostTest {
protected:
    // HostTest's host; the add-on's settings, RegisterInterface and Initialize as at load (menu,
    // palette registration, notifications); no palette yet; Center at zero; log cleared.
    void SetUp() override;
    // The palette destroyed with everything in it; every host memory block the add-on received
    // released; then HostTest's checks (thread rule, misuses).
    void TearDown() override;

    // Sets the add-on's named limit as the embedding host does (a fatal failure for a name no limit
    // has); every limit is back at its default after the test.
    static void SetLimit(const char* name, UInt64 value);

    // A fresh service stand-in whose address the add-on takes (the web application's address
    // stays); released and stopped at the end of TearDown. A fatal failure when it does not start.
    void StartService(ServiceTesting::ServiceStandInOptions options = ServiceTesting::ServiceStandInOptions());

    // The page call-backs executed since `mark` (an earlier CallBackMark()), in order, without
    // the transfers' progress reports.
    static std::size_t CallBackMark() { return HostTesting::ExecutedCallBackMark(); }
    static std::vector<std::string> CallBacksSince(std::size_t mark)
    {
        return HostTesting::ExecutedCallBacksSince(mark);
    }
    // The transfers' progress reports executed since `mark`, in order.
    static std::vector<std::string> ProgressSince(std::size_t mark) { return HostTesting::ExecutedProgressSince(mark); }

    // The test's palette, made on first use as the menu command makes it.
    static DornavelPalette& Palette();
    // The palette's page; null (and a failure) when its engine is not the in-process page.
    static Emulator::InProcessBrowser* Page();
    // Calls a function of the palette's script object as the page does.
    static CallResult CallApi(const std::string& function, const DG::JSBaseRef& argument = DG::JSBaseRef());

    // What the page reads of the last uploads' answers: "GetIfcDocuments", "GetPlanDocuments", and
    // the image id the next viewpoint carries ("AddViewpoint"; empty before any snapshot).
    static std::string IfcDocuments() { return StringOf(CallApi("GetIfcDocuments")); }
    static std::string PlanDocuments() { return StringOf(CallApi("GetPlanDocuments")); }
    static std::string PendingImageId();

    // The host operations called since the log was last cleared, in order.
    std::vector<std::string> HostCalls() const;
    // The same, only those of `family` (a prefix: "DG::", "ACAPI_Element_") or in `operations`.
    std::vector<std::string> HostCallsOf(const std::vector<std::string>& operations) const;
    std::vector<std::string> AlertTexts() const;

    Emulator::Element& ElementNo(int n) { return *host.model.GetProject().Find(TestGuid(n)); }
    std::vector<API_Guid> ShownIn3D() const;

    static std::vector<std::string> StringItems(const DG::JSBaseRef& value);
    static std::string StringOf(const CallResult& result);
    static bool BoolOf(const CallResult& result);

    ServiceTesting::TestService service;
};

}  // namespace AddOnTesting
