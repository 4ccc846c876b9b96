// 'PUBL': the publisher writes a PDF document of each chosen view of a publisher set into the
// given folder, drawn from the project with the drawing engine and named after the view; a chosen
// folder brings its views in a sub-folder of its name. Floor plans show the current storey.
// Either every document of a call is written or none is.
#include "Api/Dispatch.hpp"
#include "Api/DrawResultCode.hpp"
#include "Api/Publisher.hpp"
#include "Drawing/Drawing.hpp"
#include "Project/ProjectScene.hpp"
#include "State/NavigatorState.hpp"

#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>

namespace Emulator {

namespace {

namespace fs = std::filesystem;

// A3 landscape with a margin of one centimetre, in PDF points.
constexpr Drawing::PdfPage PublishedPage = {1190.55, 841.89, 28.35, 28.35, 28.35, 28.35};

// One document to write: the view and its path below the output folder.
struct PlannedDocument {
    const NavigatorItem* view = nullptr;
    fs::path relativePath;
};

// Names each document of a folder once: a second view of the same name gets " (2)", and so on.
std::string UniqueName(const std::string& base, const std::string& extension, std::set<std::string>* taken)
{
    std::string name = base + extension;
    for (int n = 2; !taken->insert(name).second; ++n)
        name = base + " (" + std::to_string(n) + ")" + extension;
    return name;
}

// Plans the documents of `item` below `folder`; false when the item, or one inside it, is to fail.
bool Plan(const NavigatorItem& item, const fs::path& folder, const std::set<API_Guid>& failing,
          std::set<std::string>* taken, std::vector<PlannedDocument>* documents)
{
    if (failing.count(item.guid) != 0)
        return false;
    const std::string name = PublishedFileName(item.name);
    if (item.kind != NavigatorItemKind::Folder) {
        documents->push_back({&item, folder / UniqueName(name, ".pdf", taken)});
        return true;
    }
    const fs::path inside = folder / UniqueName(name, "", taken);
    std::set<std::string> takenInside;
    for (const NavigatorItem& child : item.children) {
        if (!Plan(child, inside, failing, &takenInside, documents))
            return false;
    }
    return true;
}

// The drawing of a view: the floor plan of the current storey, the section along the project's
// line, or the 3D view from the host's initial camera (a saved 3D view); printed without the
// selection's highlight.
ProjectDrawing DrawingOf(const Host& host, NavigatorItemKind kind)
{
    const Project& project = host.model.GetProject();
    switch (kind) {
    case NavigatorItemKind::Section:
        return SectionDrawing(project, {});
    case NavigatorItemKind::Model3D:
        return ModelDrawing(project, Drawing::Camera(), {});
    case NavigatorItemKind::FloorPlan:
    case NavigatorItemKind::Folder:
        break;
    }
    return FloorPlanDrawing(project, host.views.currentStorey, {});
}

API_WindowTypeID WindowOf(NavigatorItemKind kind)
{
    switch (kind) {
    case NavigatorItemKind::Section:
        return APIWind_SectionID;
    case NavigatorItemKind::Model3D:
        return APIWind_3DModelID;
    case NavigatorItemKind::FloorPlan:
    case NavigatorItemKind::Folder:
        break;
    }
    return APIWind_FloorPlanID;
}

// Removes what a failed call wrote: its files, then the folders it made, deepest first.
void Undo(const std::vector<fs::path>& files, const std::vector<fs::path>& folders)
{
    std::error_code ignored;
    for (const fs::path& file : files)
        fs::remove(file, ignored);
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        fs::remove(*folder, ignored);
}

GSErrCode Publish(Host& host, void* par1, void* par2, void*)
{
    auto* pars = static_cast<const API_PublishPars*>(par1);
    auto* selected = static_cast<const GS::Array<API_Guid>*>(par2);
    GS::UniString folderText;
    if (pars == nullptr || pars->path == nullptr || pars->path->ToPath(&folderText) != NoError ||
        folderText.IsEmpty() || (selected != nullptr && selected->IsEmpty()))
        return APIERR_BADPARS;
    const fs::path folder(folderText.ToUtf8());
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return APIERR_BADPARS;
    const PublisherSet* set = host.navigator.FindSet(pars->guid);
    if (set == nullptr)
        return APIERR_BADID;

    // The chosen items, all of this set; the root stands for the whole set.
    std::vector<const NavigatorItem*> chosen;
    if (selected == nullptr) {
        chosen.push_back(&set->root);
    } else {
        for (const API_Guid& guid : *selected) {
            const NavigatorItem* item = FindInTree(set->root, guid);
            if (item == nullptr)
                return APIERR_BADID;
            chosen.push_back(item);
        }
    }
    std::vector<PlannedDocument> documents;
    std::set<std::string> taken;
    for (const NavigatorItem* item : chosen) {
        bool planned = true;
        if (item == &set->root) {
            planned = host.publisher.failingItems.count(item->guid) == 0;
            for (const NavigatorItem& child : item->children)
                planned = planned && Plan(child, fs::path(), host.publisher.failingItems, &taken, &documents);
        } else {
            planned = Plan(*item, fs::path(), host.publisher.failingItems, &taken, &documents);
        }
        if (!planned)
            return APIERR_GENERAL;
    }

    std::vector<fs::path> written;
    std::vector<SavedDrawing> drawn;
    std::vector<fs::path> madeFolders;
    for (const PlannedDocument& document : documents) {
        const fs::path target = folder / document.relativePath;
        // The folders of chosen folders, outermost first.
        std::vector<fs::path> missing;
        for (fs::path part = target.parent_path(); part != folder && !fs::exists(part, error);
             part = part.parent_path())
            missing.insert(missing.begin(), part);
        for (const fs::path& part : missing) {
            if (!fs::create_directory(part, error)) {
                Undo(written, madeFolders);
                return APIERR_GENERAL;
            }
            madeFolders.push_back(part);
        }
        // Saves write in place: a document that fails part-way is removed with the others when
        // this call made it; one that was there before is left as far as it was written.
        const bool wasThere = fs::exists(target, error);
        ProjectDrawing drawing = DrawingOf(host, document.view->kind);
        Drawing::DrawResult result = Drawing::WritePdf(drawing.scene, drawing.view, PublishedPage, target.string(),
                                                       document.view->name.ToUtf8());
        if (!result) {
            if (!wasThere)
                written.push_back(target);
            Undo(written, madeFolders);
            return DrawResultCode(result);
        }
        written.push_back(target);
        SavedDrawing saved;
        saved.file = target.string();
        saved.format = "PDF";
        saved.window = WindowOf(document.view->kind);
        saved.storey = saved.window == APIWind_FloorPlanID ? host.views.currentStorey : 0;
        saved.parameters = "published \"" + document.view->name.ToUtf8() + "\"";
        saved.width = int(std::lround(PublishedPage.width));
        saved.height = int(std::lround(PublishedPage.height));
        saved.elements = std::move(drawing.elements);
        saved.drawn = std::move(result.drawn);
        drawn.push_back(std::move(saved));
    }
    for (std::size_t i = 0; i < documents.size(); ++i)
        host.publisher.published.push_back({set->guid, documents[i].view->guid, written[i].string()});
    for (SavedDrawing& saved : drawn)
        host.views.RecordDrawing(std::move(saved));
    return NoError;
}

std::string PublishText(const void* par1, const void* par2)
{
    auto* pars = static_cast<const API_PublishPars*>(par1);
    auto* selected = static_cast<const GS::Array<API_Guid>*>(par2);
    if (pars == nullptr)
        return "null";
    std::string text = "set " + GuidText(pars->guid) + ", ";
    text += pars->path == nullptr ? std::string("no folder") : pars->path->ToDisplayText().ToUtf8();
    if (selected == nullptr)
        return text + ", the whole set";
    for (const API_Guid& guid : *selected)
        text += ", " + GuidText(guid);
    return text;
}

}  // namespace

std::string PublishedFileName(const GS::UniString& itemName)
{
    std::string name = itemName.ToUtf8();
    for (char& c : name) {
        // A name is one name in its folder.
        if (c == '/' || c == '\0')
            c = '_';
    }
    if (name.empty() || name == "." || name == "..")
        return "Untitled";
    return name;
}

const DispatchedOperation& PublishOperation()
{
    static const DispatchedOperation operation = {Publish, PublishText};
    return operation;
}

}  // namespace Emulator
