// The BCF functions as the page calls them, in the emulated host with the add-on's palette: the
// user's answers to the file dialogs, the shared IFC models opened as the host opens IFC files,
// and the host's view as one comparable value.
#pragma once

#include "AddOnFixture.hpp"
#include "BcfTestSupport.hpp"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>

namespace BcfTesting {

class BcfHostTest : public AddOnTesting::AddOnTest {
protected:
    // A DORNAPI function's answer, a JSON text, parsed; a failed call or another answer fails.
    nlohmann::json CallJson(const std::string& function, const DG::JSBaseRef& argument = DG::JSBaseRef());
    // The same with a text argument.
    nlohmann::json CallJson(const std::string& function, const std::string& text);

    // What the user chooses in the next file dialog: a path, or cancel.
    void ChooseInFileDialog(const std::string& path) { host.ui.fileDialogAnswers.push_back(path); }
    void CancelFileDialog() { host.ui.fileDialogAnswers.push_back(std::nullopt); }

    // The archive bytes written to a file of the test's temporary folder; its path.
    std::string WriteFile(const std::string& name, const std::string& bytes);
    // The path of the archive of a shared test case.
    std::string CasePath(const std::string& caseName);

    // Opens the shared models (Architectural.ifc, MEP.ifc) with the host's IFC open; several are
    // then one project of all their elements, opened so that the add-on hears of it. False (and a
    // failure) when one does not open.
    bool OpenModels(std::initializer_list<const char*> models);
    // The element of the current project whose IFC GlobalId is `ifcGuid`; the null GUID for none.
    API_Guid ElementOf(const std::string& ifcGuid) const;
    // The IFC GlobalIds of elements, in the order given.
    std::vector<std::string> IfcGuidsOf(const std::vector<API_Guid>& elements) const;

    // What the host shows: the current camera (a parallel one with the window's zoom and place),
    // selection, 3D visibility, the cutting planes while they are on, highlight, model view options
    // and front window, as one value: equal values are equal views.
    nlohmann::json HostView() const;
};

}  // namespace BcfTesting
