// The BCF functions' fixture.
#include "BcfHostFixture.hpp"

#include <filesystem>
#include <fstream>

namespace BcfTesting {

namespace {

// Runs the add-on's functions in the emulated host and turns what comes back into values a test
// can compare. The helpers that fail through ADD_FAILURE still return, with a null JSON, an empty
// string or false, so the calling test goes on and has to cope with that value. OpenModels fills
// the host's current project, and ElementOf and HostView read the host as it stands at that
// moment, so the order of calls decides what they see. GUID lists become JSON arrays of texts in
// the order given.
nlohmann::json Guids(const std::vector<API_Guid>& guids)
{
    nlohmann::json array = nlohmann::json::array();
    for (const API_Guid& guid : guids)
        array.push_back(APIGuidToString(guid).ToUtf8());
    return array;
}

GSErrCode OpenIfc(const std::string& path)
{
    IO::Location file{GS::UniString(path)};
    API_FileOpenPars pars;
    pars.fileTypeID = APIFType_IfcFile;
    // The parameters hold only a pointer to the local location, so it has to outlive the call
    // below.
    pars.file = &file;
    return ACAPI_Automate(APIDo_OpenID, &pars);
}

}  // namespace

nlohmann::json BcfHostTest::CallJson(const std::string& function, const DG::JSBaseRef& argument)
{
    const AddOnTesting::CallResult result = CallApi(function, argument);
    const std::string text = StringOf(result);
    // The last argument turns parse exceptions off: malformed text gives a discarded value, which
    // becomes a failure that names the function.
    const nlohmann::json answer = nlohmann::json::parse(text, nullptr, false);
    if (answer.is_discarded()) {
        ADD_FAILURE() << function << " answered no JSON: " << AddOnTesting::Describe(result);
        return nlohmann::json();
    }
    return answer;
}

nlohmann::json BcfHostTest::CallJson(const std::string& function, const std::string& text)
{
    // dump quotes and escapes the text, so a"b is passed on as "a\"b" and cannot end the literal
    // early. It throws on text that is not valid UTF-8.
    return CallJson(function, AddOnTesting::Js(nlohmann::json(text).dump()));
}

std::string BcfHostTest::WriteFile(const std::string& name, const std::string& bytes)
{
    const std::string path = *tempRoot / name;
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is returned. Binary mode keeps line feed bytes from being translated; an existing file
    // of that name is overwritten.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string BcfHostTest::CasePath(const std::string& caseName)
{
    // The iteration order is unspecified, so a case folder should hold one archive. A folder that
    // does not exist throws here instead of reaching the failure below.
    for (const auto& entry : std::filesystem::directory_iterator(SharedBcfFolder() + "/cases/" + caseName)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".bcf" || extension == ".bcfzip")
            return entry.path().string();
    }
    ADD_FAILURE() << "the case " << caseName << " has no archive";
    return std::string();
}

bool BcfHostTest::OpenModels(std::initializer_list<const char*> models)
{
    std::vector<Emulator::Element> elements;
    for (const char* model : models) {
        const GSErrCode opened = OpenIfc(SharedBcfFolder() + "/" + model);
        if (opened != NoError) {
            ADD_FAILURE() << model << " does not open: " << opened;
            return false;
        }
        // Copied after each open, before the next one can change the project this reference points
        // into.
        const std::vector<Emulator::Element>& read = host.model.GetProject().elements;
        elements.insert(elements.end(), read.begin(), read.end());
    }
    if (models.size() > 1) {
        // The models as one project, as a host that holds them together; each element keeps its
        // GlobalId.
        Emulator::Project project = host.model.GetProject();
        // The other project data stays that of the model opened last; only the element list is
        // replaced, in the order of the models.
        project.elements = elements;
        host.MakeCurrentProject(std::move(project));
    }
    return true;
}

API_Guid BcfHostTest::ElementOf(const std::string& ifcGuid) const
{
    API_Guid guid = APINULLGuid;
    if (!host.model.ResolveElement(ifcGuid, &guid))
        return APINULLGuid;
    return guid;
}

std::vector<std::string> BcfHostTest::IfcGuidsOf(const std::vector<API_Guid>& elements) const
{
    std::vector<std::string> texts;
    for (const API_Guid& guid : elements)
        texts.push_back(Emulator::IfcGuidFromGuid(guid));
    return texts;
}

nlohmann::json BcfHostTest::HostView() const
{
    const API_3DProjectionInfo& projection = host.views.projection;
    const API_PerspPars& persp = projection.u.persp;
    const API_3DWindowInfo& window = host.views.windowSettings;
    nlohmann::json planes = nlohmann::json::array();
    for (const API_3DCutShapeType& plane : host.views.cutPlanes) {
        // Planes that are set but switched off leave the array empty, so they do not make two
        // views differ.
        if (host.views.cutPlanesOn)
            planes.push_back({plane.pa, plane.pb, plane.pc, plane.pd});
    }
    nlohmann::json highlight = nlohmann::json::array();
    for (const auto& [guid, colour] : host.views.highlight)
        highlight.push_back(
            {APIGuidToString(guid).ToUtf8(), colour.f_red, colour.f_green, colour.f_blue, colour.f_alpha});
    const API_ModelViewOptions& options = host.views.modelViewOptions;
    // JSON arrays compare by position: the same elements selected in another order make a
    // different view.
    nlohmann::json view = {{"frontWindow", int(host.views.frontWindow)},
                           {"selection", Guids(host.model.GetSelection())},
                           {"shownIn3D", Guids(ShownIn3D())},
                           {"planes", planes},
                           {"highlight", highlight},
                           {"options", {options.showZones, options.showZoneBoundaries, options.showOpenings}}};
    // The camera shown: the current kind's settings, and a parallel view's zoom and place.
    if (projection.isPersp) {
        // Only the settings of the current kind are read. The kinds use different keys, so a
        // perspective view cannot equal a parallel one.
        view["camera"] = {persp.viewCone, persp.pos.x,    persp.pos.y,  persp.cameraZ,
                          persp.target.x, persp.target.y, persp.targetZ};
    } else {
        view["matrix"] =
            std::vector<double>(std::begin(projection.u.axono.tranmat.tmx), std::end(projection.u.axono.tranmat.tmx));
        view["window"] = {window.xScale, window.yScale, window.xOffset, window.yOffset};
    }
    return view;
}

}  // namespace BcfTesting
