// The host's user interface as it stands: the live palettes, information alerts, modal dialogs
// and file dialogs with what they showed, the file types registered for the file dialogs, and the
// script of answers that stands in for the user: answers prepared in advance for the coming
// alerts, modal dialogs and file dialogs, each taken in turn.
#pragma once

#include "DG.hpp"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace Emulator {

struct Alert {
    GS::UniString largeText;
    GS::UniString smallText;
    GS::Array<GS::UniString> buttons;
};

// One thing the user does in a modal dialog.
struct DialogStep {
    enum Kind {
        Type,    // types `text` into edit item `item` (0: the dialog's first edit item), replacing its text
        Click,   // clicks button `item`
        Accept,  // presses Enter: clicks the default button (item 1) when it is a button, else closes accepted
        Cancel   // presses Escape: the dialog closes with its cancel response
    };
    Kind kind = Cancel;
    Int16 item = 0;
    GS::UniString text;
};

// What the user does in one coming modal dialog, step by step. A dialog still open after the
// last step is closed with Escape, as a user who gives up does.
struct DialogAnswer {
    std::vector<DialogStep> steps;

    static DialogAnswer Cancelled();
    static DialogAnswer Accepted();
    // Types `text` into the first edit item, then presses Enter.
    static DialogAnswer Text(const GS::UniString& text);
};

// One item of a dialog as the user last saw it.
struct ShownItem {
    Int16 index = 0;
    std::string kind;  // the resource's kind: "button", "edit", "text", "list", ...
    // A button's title, a text field's or label's text, a list's header; a header or row of a list
    // with several tab fields has their texts joined by tab characters.
    GS::UniString text;
    std::vector<GS::UniString> rows;  // the rows of a list
};

// A modal dialog that was shown: its resource, title and items when it closed, and its result.
struct ShownDialog {
    GSResID resourceId = 0;
    GS::UniString title;
    std::vector<ShownItem> items;
    bool accepted = false;
};

// A file type registered by a file type manager (FTM); its id is its position + 1.
struct RegisteredFileType {
    GS::UniString manager;
    UInt32 group = 0;
    GS::UniString description;
    GS::UniString extensions;  // ";" between several
    UInt32 macType = 0;
    UInt32 macCreator = 0;
};

struct FileDialogFilter {
    GS::UniString text;
    GS::UniString extensions;
};

// A file dialog that was shown: its kind ("open", "open-multiple", "open-folder", "save"), title,
// filters, and what the user chose (none: cancelled).
struct ShownFileDialog {
    std::string kind;
    GS::UniString title;
    std::vector<FileDialogFilter> filters;
    std::optional<std::string> chosen;
};

// The frame the host draws around a palette's window: what the user does to it reaches the
// palette through the dialog framework, which implements this and installs it whenever it makes a
// palette (the state knows nothing of the framework's inside). Main thread.
class PaletteFrame {
public:
    // The user resized the palette's window by (dx, dy).
    virtual void Resized(DG::Palette& palette, Int16 dx, Int16 dy) = 0;
    // The user clicked the frame's close box; answers whether the palette accepted.
    virtual bool CloseRequested(DG::Palette& palette) = 0;

protected:
    // Never deleted through this interface: the framework's one frame lives as long as the process.
    ~PaletteFrame() = default;
};

class UserInterfaceState {
public:
    // No alerts, dialogs, file types or prepared answers. Live palettes stay: they belong to
    // whoever made them; so does their frame.
    void Reset();

    // The live DG::Palette objects (the framework adds and removes them).
    std::vector<DG::Palette*> palettes;
    PaletteFrame* paletteFrame = nullptr;  // set by the framework when it makes a palette
    DG::Palette* FindPalette(const GS::Guid& guid) const;
    Int32 lastShowRefCon = 0;

    // ---- what was shown
    std::vector<Alert> alerts;
    std::vector<ShownDialog> dialogs;
    std::vector<ShownFileDialog> fileDialogs;
    bool printAlerts = false;  // the console prints each alert and modal dialog on standard error

    // ---- the script of answers, each taken by the next alert or dialog that is shown
    // Alerts: the button number (1 first); none left: 1.
    std::deque<Int32> alertAnswers;
    // Modal dialogs; none left: the user closes the dialog with Escape.
    std::deque<DialogAnswer> dialogAnswers;
    // File dialogs: the path chosen, or none for cancel; none left: cancel.
    std::deque<std::optional<std::string>> fileDialogAnswers;

    // ---- file types of the file type managers
    std::vector<RegisteredFileType> fileTypes;
    const RegisteredFileType* FindFileType(UInt32 typeId) const;
};

}  // namespace Emulator
