// Information alerts, modal dialogs, file dialogs and file types, answered from the host's script
// of answers (host.ui), which stands in for the user. What each showed is recorded. Main thread.
#include "DG.hpp"
#include "DG/FrameworkAccess.hpp"
#include "Application/Host.hpp"

#include <cstdio>

namespace {

using Emulator::FrameworkAccess;

// Looks the host up afresh on each call, so the helpers and the two namespaces below share one
// state without holding a reference to it.
Emulator::Host& TheHost()
{
    return Emulator::Host::Get();
}

// Dialog items are numbered from 1, so item 1 is entry 0 of the layout. Testing index < 1 first
// keeps a negative index from turning into a huge unsigned number in the size comparison. A dialog
// without a resource or an index outside its layout gives "item".
std::string ItemKind(const DG::Panel& panel, Int16 index)
{
    const auto& resources = TheHost().registrations.dialogResources;
    auto resource = resources.find(panel.GetResourceId());
    if (resource == resources.end() || index < 1 || std::size_t(index) > resource->second.items.size())
        return "item";
    return resource->second.items[index - 1];
}

// The console shows each modal dialog as it closes, as it shows alerts: its title, its labels and
// the rows of its lists, and how it was closed.
void PrintDialog(const Emulator::ShownDialog& shown)
{
    // Title and labels share the first line, as in: dialog 100 "Title": Label. Rows and the
    // closing state follow on indented lines, which is why the items are walked twice.
    std::string text = "dialog " + std::to_string(shown.resourceId);
    if (!shown.title.IsEmpty())
        text += " \"" + shown.title.ToUtf8() + "\"";
    for (const Emulator::ShownItem& item : shown.items) {
        if (item.kind == "text" && !item.text.IsEmpty())
            text += ": " + item.text.ToUtf8();
    }
    for (const Emulator::ShownItem& item : shown.items) {
        for (const GS::UniString& row : item.rows) {
            text += "\n    ";
            // Walking the UTF-8 bytes is sound because a tab byte cannot occur inside a multi-byte
            // character. A row "A<tab>B" prints as "A | B".
            for (char c : row.ToUtf8())
                text += c == '\t' ? std::string(" | ") : std::string(1, c);
        }
    }
    text += shown.accepted ? "\n    (accepted)" : "\n    (cancelled)";
    std::fprintf(stderr, "%s\n", text.c_str());
}

// Returns the first item, in order of making, that is an ItemClass or derives from it. Index 0
// stands for no particular item, so it finds the first of that class. Null means no such item, and
// the callers test for it.
template <typename ItemClass>
ItemClass* FindItem(const DG::Panel& panel, Int16 index)
{
    for (DG::Item* item : FrameworkAccess::GetItems(panel)) {
        auto* found = dynamic_cast<ItemClass*>(item);
        if (found != nullptr && (index == 0 || item->GetIndex() == index))
            return found;
    }
    return nullptr;
}

}  // namespace

namespace DG {

// Returns the 1-based number of the button pressed. Besides the answer, the call leaves a record
// in host.ui.alerts, but not when the host refuses it.
Int32 InformationAlert(const GS::UniString& largeText, const GS::UniString& smallText, const GS::UniString& button1Text,
                       const GS::UniString& button2Text, const GS::UniString& button3Text)
{
    Emulator::Host& host = TheHost();
    // A refused alert is closed at once with its first button.
    if (host.Enter("DG::InformationAlert", largeText.ToUtf8()) != NoError)
        return 1;
    Emulator::Alert alert;
    alert.largeText = largeText;
    alert.smallText = smallText;
    // Empty texts are dropped, so later buttons move up: with "OK", "" and "Help" the alert has
    // two buttons, and an answer of 3 falls back to 1 below.
    for (const GS::UniString* button : {&button1Text, &button2Text, &button3Text}) {
        if (!button->IsEmpty())
            alert.buttons.Push(*button);
    }
    host.ui.alerts.push_back(alert);
    if (host.ui.printAlerts) {
        std::string text = largeText.ToUtf8();
        if (!smallText.IsEmpty())
            text += " " + smallText.ToUtf8();
        std::fprintf(stderr, "alert: %s\n", text.c_str());
    }
    // With no scripted answer left the first button is pressed. A scripted one is used up here
    // even if the range check then rejects it.
    Int32 answer = 1;
    if (!host.ui.alertAnswers.empty()) {
        answer = host.ui.alertAnswers.front();
        host.ui.alertAnswers.pop_front();
    }
    // The user can only press a button the alert has.
    if (answer < 1 || answer > Int32(alert.buttons.GetSize()))
        answer = 1;
    return answer;
}

// ---- modal dialogs

ModalDialog::ModalDialog(GSResModule resModule, GSResID resId, GSResModule dialogIconModule)
    : Panel(resModule, resId, dialogIconModule)
{
}

ModalDialog::~ModalDialog() = default;

// Asks the observers whether the dialog may close and, if none refuses, stores the response. It
// does not leave the dialog itself: Invoke sees the closed flag after the current step and ends
// its loop.
void ModalDialog::PostCloseRequest(ModalResponse response)
{
    Emulator::Host& host = TheHost();
    if (host.Enter("DG::ModalDialog::PostCloseRequest", response == Accept ? "accept" : "cancel") != NoError)
        return;
    if (!running) {
        host.calls.RecordMisuse("DG::ModalDialog::PostCloseRequest", "the dialog is not running");
        return;
    }
    // The first accepted request decides the result; a later one, from a second observer of the
    // same click for example, changes nothing.
    if (closed)
        return;
    // A refusal leaves the dialog open, so the remaining steps of the answer still run.
    if (!FrameworkAccess::NotifyDialogCloseRequested(*this, response == Accept))
        return;
    closed = true;
    result = response;
}

// Plays one scripted answer against the live items, records what the dialog showed, and returns
// true if it was closed with Accept. It runs to its end within the call, with observers called
// back from inside the steps.
bool ModalDialog::Invoke()
{
    Emulator::Host& host = TheHost();
    // Set before the host is asked, so a refused call leaves Cancel rather than the response of an
    // earlier run.
    result = Cancel;
    if (host.Enter("DG::ModalDialog::Invoke", std::to_string(GetResourceId())) != NoError)
        return false;
    if (running) {
        host.calls.RecordMisuse("DG::ModalDialog::Invoke", "the dialog is already running");
        return false;
    }
    Emulator::DialogAnswer answer;
    // Answers are taken in order, one per admitted run. Without one the default answer serves, and
    // a dialog that no step closes ends as cancelled.
    if (!host.ui.dialogAnswers.empty()) {
        answer = host.ui.dialogAnswers.front();
        host.ui.dialogAnswers.pop_front();
    }
    running = true;
    closed = false;
    // Must come before the steps: while a panel does not process events its close requests answer
    // false, and PostCloseRequest would take that for a refusal.
    FrameworkAccess::SetEventProcessing(*this, true);

    for (const Emulator::DialogStep& step : answer.steps) {
        if (closed)
            break;
        switch (step.kind) {
        case Emulator::DialogStep::Type:
            // Puts the text straight into the field, without the logged SetText call. A step whose
            // item does not exist is skipped.
            if (TextEdit* edit = FindItem<TextEdit>(*this, step.item))
                FrameworkAccess::Type(*edit, step.text);
            break;
        case Emulator::DialogStep::Click:
            // The click runs the button's observers at once, and one of them may call
            // PostCloseRequest, which ends the loop before the next step.
            if (Button* button = FindItem<Button>(*this, step.item))
                FrameworkAccess::Click(*button);
            break;
        case Emulator::DialogStep::Accept:
            // Accepting goes through button 1, so its observers can check the input and decide
            // whether to close. Without such a button the request is posted directly.
            if (Button* button = FindItem<Button>(*this, 1))
                FrameworkAccess::Click(*button);
            else
                PostCloseRequest(Accept);
            break;
        case Emulator::DialogStep::Cancel:
            PostCloseRequest(Cancel);
            break;
        }
    }
    // The user gives up: Escape closes the dialog, whatever the observers answer.
    if (!closed) {
        // The request is still posted so that the observers hear of the cancel; the two
        // assignments after it then override a refusal.
        PostCloseRequest(Cancel);
        closed = true;
        result = Cancel;
    }

    // The record is taken after the last step but before returning, so it holds the texts and rows
    // as the observers left them.
    Emulator::ShownDialog shown;
    shown.resourceId = GetResourceId();
    const auto& resources = host.registrations.dialogResources;
    auto resource = resources.find(GetResourceId());
    if (resource != resources.end()) {
        // Every item of the layout, as the user saw it: the live item's state where the dialog
        // made one, else the resource's title (a label, a button nobody attached to).
        const Emulator::DialogResource& layout = resource->second;
        shown.title = layout.title;
        for (std::size_t i = 0; i < layout.items.size(); ++i) {
            const Int16 index = Int16(i + 1);
            // Asking for the base class matches an item of whatever kind at this index. The index
            // starts at 1 here, so the meaning of 0 as no particular item cannot come into play.
            const Item* live = FindItem<Item>(*this, index);
            Emulator::ShownItem item = live != nullptr ? FrameworkAccess::DescribeItem(*live, layout.items[i])
                                                       : Emulator::ShownItem{index, layout.items[i], {}, {}};
            // The layout may list fewer texts than items; those beyond the end keep an empty text.
            if (live == nullptr && i < layout.itemTexts.size())
                item.text = layout.itemTexts[i];
            shown.items.push_back(item);
        }
    } else {
        // Without a layout to walk, the items the dialog made are listed in order of making.
        for (const Item* item : FrameworkAccess::GetItems(*this))
            shown.items.push_back(FrameworkAccess::DescribeItem(*item, ItemKind(*this, item->GetIndex())));
    }
    shown.accepted = result == Accept;
    if (host.ui.printAlerts)
        PrintDialog(shown);
    host.ui.dialogs.push_back(shown);

    // Undoes the setup, so the same dialog object can be invoked again with the next answer.
    FrameworkAccess::SetEventProcessing(*this, false);
    running = false;
    return result == Accept;
}

// ---- file dialogs

FileDialog::FileDialog(Type type, const GS::UniString& title) : type(type), title(title)
{
    TheHost().OnMainThread("DG::FileDialog::FileDialog");
}

FileDialog::~FileDialog()
{
    TheHost().OnMainThread("DG::FileDialog::~FileDialog");
}

// Takes only file types that FindFileType knows, so a type has to be registered first. Filters
// keep the order of adding, and their text stays empty until SetFilterText.
bool FileDialog::AddFilter(UInt32 fileTypeId)
{
    Emulator::Host& host = TheHost();
    if (host.Enter("DG::FileDialog::AddFilter", std::to_string(fileTypeId)) != NoError)
        return false;
    if (host.ui.FindFileType(fileTypeId) == nullptr)
        return false;
    filters.Push(Filter{fileTypeId, GS::UniString()});
    return true;
}

bool FileDialog::SetFilterText(UIndex index, const GS::UniString& text)
{
    if (TheHost().Enter("DG::FileDialog::SetFilterText", std::to_string(index) + ", " + text.ToUtf8()) != NoError)
        return false;
    // Filters count from 0, unlike dialog items: the first accepted filter has index 0.
    if (index >= filters.GetSize())
        return false;
    filters[index].text = text;
    return true;
}

bool FileDialog::Invoke()
{
    Emulator::Host& host = TheHost();
    static const char* const kinds[] = {"open", "open-multiple", "open-folder", "save"};
    // The enumerators of Type index this table, so its order must match theirs.
    const std::string kind = kinds[type];
    // Cleared before the host is asked, so a refused or cancelled run leaves no selection from an
    // earlier one.
    selection.Clear();
    if (host.Enter("DG::FileDialog::Invoke", kind) != NoError)
        return false;

    Emulator::ShownFileDialog shown;
    shown.kind = kind;
    shown.title = title;
    for (const Filter& filter : filters) {
        const Emulator::RegisteredFileType* fileType = host.ui.FindFileType(filter.fileTypeId);
        shown.filters.push_back({filter.text, fileType == nullptr ? GS::UniString() : fileType->extensions});
    }
    // An answer without a path and an empty queue both mean that the user cancelled.
    if (!host.ui.fileDialogAnswers.empty()) {
        shown.chosen = host.ui.fileDialogAnswers.front();
        host.ui.fileDialogAnswers.pop_front();
    }
    // Recorded before the cancel test, so cancelled dialogs appear in the record too.
    host.ui.fileDialogs.push_back(shown);
    if (!shown.chosen.has_value())
        return false;
    selection.Push(IO::Location(GS::UniString(*shown.chosen)));
    return true;
}

}  // namespace DG

// ---- file types

namespace FTM {

// A null name becomes an empty one, since a string must not be built from a null pointer.
FileTypeManager::FileTypeManager(const char* name) : name(name == nullptr ? "" : name)
{
    TheHost().OnMainThread("FTM::FileTypeManager::FileTypeManager");
}

GroupID FileTypeManager::GetRootGroup()
{
    return 1;
}

// Compares the group, the extensions without regard to case, and both Mac codes; the description
// does not count. The first match wins, and its id is its position plus one, so entry 0 has id 1.
TypeID FileTypeManager::FindMatchingTypeInGroup(const FileType& type, GroupID group) const
{
    Emulator::Host& host = TheHost();
    if (host.Enter("FTM::FileTypeManager::FindMatchingTypeInGroup",
                   name.ToUtf8() + ", " + type.GetExtensions().ToUtf8()) != NoError)
        return UnknownType;
    const auto& types = host.ui.fileTypes;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const Emulator::RegisteredFileType& known = types[i];
        if (known.group == group && known.extensions.ToLowerCase() == type.GetExtensions().ToLowerCase() &&
            known.macType == type.GetMacType() && known.macCreator == type.GetMacCreator())
            return TypeID(i + 1);
    }
    return UnknownType;
}

TypeID FileTypeManager::AddType(const FileType& type, GroupID group)
{
    Emulator::Host& host = TheHost();
    if (host.Enter("FTM::FileTypeManager::AddType", name.ToUtf8() + ", " + type.GetExtensions().ToUtf8()) != NoError)
        return UnknownType;
    // A type needs an extension or a nonzero Mac type to be told apart by.
    if (type.GetExtensions().IsEmpty() && type.GetMacType() == 0)
        return UnknownType;
    host.ui.fileTypes.push_back(
        {name, group, type.GetDescription(), type.GetExtensions(), type.GetMacType(), type.GetMacCreator()});
    // The size after the push equals the new entry's position plus one, the id
    // FindMatchingTypeInGroup gives: the third type gets 3. Ids therefore hold only while entries
    // keep their places in the list.
    return TypeID(host.ui.fileTypes.size());
}

}  // namespace FTM
