// The few messages the add-on shows the user itself, through the host's information alert.
#pragma once

#include "GSRoot.hpp"

constexpr const char* AlertButtonOK = "OK";

constexpr const char* NotA2DViewMessage = "Current view isn't 2D view.";
constexpr const char* NotA2DViewMessageGerman = "Die aktuelle Ansicht ist keine 2D Ansicht.";
// English only, also on a German host.
constexpr const char* CannotCreate2DPlanMessage = "Can't create a 2D Plan.";

// Snapshots are taken from the 3D window in perspective mode only.
constexpr const char* NotAPerspectiveViewMessage =
    "Current view is not perspective view.\n Please add a viewpoint in perspective view.";
constexpr const char* NotAPerspectiveViewMessageGerman =
    "Die aktuelle Ansicht ist keine perspektive Ansicht.\n Bitte fügen Sie einen Viewpoint in der perspektiven "
    "Ansicht.";
constexpr const char* AxonometryModeMessage =
    "You are now in 3D-display mode Axonometry.\n Please change to perspective mode (Alt+Shift+3).";
constexpr const char* AxonometryModeMessageGerman =
    "Sie befinden sich im 3D-Darstellungsmodus Axonometrie. \n bitte wechseln sie in den Modus Perspektive "
    "(Alt+Umsch.+3).";

// A history file past its bound (Palette/HistoryFile.hpp): {name} stands for the file's name,
// {limit} for the bound in bytes.
constexpr const char* HistoryFileTooLargeMessage =
    "The history file \"{name}\" is larger than {limit} bytes; it was not read.";
constexpr const char* HistoryFileTooLargeMessageGerman =
    "Die Verlaufsdatei \"{name}\" ist größer als {limit} Bytes; sie wurde nicht gelesen.";

// The host's information alert with `text` large, no small text and one "OK" button; returns
// when the user has closed it. Main thread.
void ShowInformationAlert(const GS::UniString& text);
// The German text on a German host, otherwise the English one.
GS::UniString LocalizedText(const char* english, const char* german);
