// The add-on test fixture.
#include "AddOnFixture.hpp"

#include "DG/FrameworkAccess.hpp"
#include "Palette/Limits.hpp"
#include "Palette/Settings.hpp"

namespace AddOnTesting {

// Turns the answers of page calls into text and runs each test against an add-on that was just
// registered on the emulated host. SetUp hands over the addresses, makes the add-on's start-up
// calls in order and clears the call log last, so the log holds only what the test itself causes.
// CallApi reaches the page through the palette, which comes into being at the first such request.
// TearDown destroys the palette before it counts memory handles, then puts the limits back and
// stops the service after the base fixture has finished.
std::string Describe(const CallResult& result)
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
        // Strings a and b give "array[a,b]", and an empty array gives "array[]". An item of
        // another type keeps its place as a marker, so positions still match.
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

void AddOnTest::SetUp()
{
    ::HostTest::SetUp();
    // A palette left by a test that failed before its end goes first.
    DornavelPalette::Instance = GS::Ref<DornavelPalette>();
    Center = API_Coord3D{};
    DornavelConfigure(TestWebAppURL, TestServiceURL);
    API_EnvirParams envir;
    // Each ASSERT leaves SetUp at once, so Initialize never runs for an add-on whose check or
    // registration was refused.
    ASSERT_NE(CheckEnvironment(&envir), APIAddon_DontRegister);
    ASSERT_EQ(RegisterInterface(), NoError);
    ASSERT_EQ(Initialize(), NoError);
    host.calls.Clear();
}

void AddOnTest::TearDown()
{
    // As at unload: the palette goes with its page and every field.
    DornavelPalette::Instance = GS::Ref<DornavelPalette>();
    // Compared with the count at the start, not with zero, and only once the palette is gone:
    // handles it still held would count as left alive.
    EXPECT_EQ(Emulator::LiveHandleCount(), handlesAtStart) << "host memory handles left alive";
    for (const Limit* limit : AllLimits())
        limit->Reset();
    ::HostTest::TearDown();
    service.Stop();
}

ScopedLimit::ScopedLimit(const char* name, UInt64 value) : name(name)
{
    // A non-fatal check, because googletest's fatal ones return from the function and cannot stand
    // in a constructor.
    EXPECT_TRUE(DornavelConfigureLimit(name, value)) << "no limit " << name << " takes " << value;
}

ScopedLimit::~ScopedLimit()
{
    // Reset goes to the default, not to the value before the scope: after an inner scope of the
    // same limit ends, the outer scope's value is no longer in force.
    if (const Limit* limit = FindLimit(name))
        limit->Reset();
}

void AddOnTest::SetLimit(const char* name, UInt64 value)
{
    // A fatal failure leaves only this function; the calling test runs on unless it checks for it.
    ASSERT_TRUE(DornavelConfigureLimit(name, value)) << "no limit " << name << " takes " << value;
}

void AddOnTest::StartService(ServiceTesting::ServiceStandInOptions options)
{
    service.Start(std::move(options));
    // The address is handed over only once the service runs; otherwise the add-on keeps the one
    // from SetUp. Null stands for the web application's address, which stays as it is.
    if (service.IsStarted() && service->IsRunning())
        DornavelConfigure(nullptr, service->BaseURL().c_str());
}

DornavelPalette& AddOnTest::Palette()
{
    if (!DornavelPalette::HasInstance())
        DornavelPalette::CreateInstance();
    return DornavelPalette::GetInstance();
}

Emulator::InProcessBrowser* AddOnTest::Page()
{
    // The cast is made on a pointer, so an engine of another type gives null and a readable
    // failure instead of an exception.
    auto* page =
        dynamic_cast<Emulator::InProcessBrowser*>(&Emulator::FrameworkAccess::GetEngine(Palette().GetBrowser()));
    if (page == nullptr)
        ADD_FAILURE() << "the palette's browser is not the in-process page";
    return page;
}

CallResult AddOnTest::CallApi(const std::string& function, const DG::JSBaseRef& argument)
{
    Emulator::InProcessBrowser* page = Page();
    if (page == nullptr)
        return CallResult();
    return page->Call("DORNAPI", GS::UniString(function), argument);
}

std::string AddOnTest::PendingImageId()
{
    const std::string viewpoint = StringOf(CallApi("AddViewpoint"));
    if (viewpoint.empty())
        return viewpoint;
    // Parsing without exceptions turns malformed text into a discarded value, which is no object:
    // the test records a failure and gets an empty id.
    const nlohmann::json parsed = nlohmann::json::parse(viewpoint, nullptr, false);
    EXPECT_TRUE(parsed.is_object() && parsed.contains("imageId")) << viewpoint;
    return parsed.is_object() ? parsed.value("imageId", std::string()) : std::string();
}

std::vector<std::string> AddOnTest::HostCalls() const
{
    return host.calls.GetOperations();
}

std::vector<std::string> AddOnTest::HostCallsOf(const std::vector<std::string>& operations) const
{
    std::vector<std::string> calls;
    for (const std::string& call : host.calls.GetOperations()) {
        for (const std::string& wanted : operations) {
            // An entry ending in ':' or '_' matches as a prefix, so "ACAPI_Element_" takes each
            // operation that starts with it; another entry must equal the whole name.
            const bool prefix = !wanted.empty() && (wanted.back() == ':' || wanted.back() == '_');
            if (prefix ? call.compare(0, wanted.size(), wanted) == 0 : call == wanted) {
                calls.push_back(call);
                // A call that fits two entries is still listed once.
                break;
            }
        }
    }
    return calls;
}

std::vector<std::string> AddOnTest::AlertTexts() const
{
    std::vector<std::string> texts;
    for (const Emulator::Alert& alert : host.ui.alerts)
        texts.push_back(alert.largeText.ToUtf8());
    return texts;
}

std::vector<API_Guid> AddOnTest::ShownIn3D() const
{
    std::vector<API_Guid> shown;
    for (const Emulator::Element& element : host.model.GetProject().elements) {
        if (element.shownIn3D)
            shown.push_back(element.guid);
    }
    return shown;
}

std::vector<std::string> AddOnTest::StringItems(const DG::JSBaseRef& value)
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

std::string AddOnTest::StringOf(const CallResult& result)
{
    auto* single = dynamic_cast<DG::JSValue*>(result.value.Get());
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(single != nullptr && single->GetType() == DG::JSValue::STRING);
    // The checks above do not stop the function, so a missing value must still yield something: an
    // empty string.
    return single != nullptr ? single->GetString().ToUtf8() : std::string();
}

bool AddOnTest::BoolOf(const CallResult& result)
{
    auto* single = dynamic_cast<DG::JSValue*>(result.value.Get());
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(single != nullptr && single->GetType() == DG::JSValue::BOOL);
    return single != nullptr && single->GetBool();
}

}  // namespace AddOnTesting
