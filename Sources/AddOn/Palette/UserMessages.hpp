// The few messages the add-on shows the user itself, through the host's information alert.
#pragma once

#include "GSRoot.hpp"

constexpr const char* AlertButtonOK = "OK";

constexpr const char* NotA2DViewMessage = "Current view isn't 2D view.";
constexpr const char* NotA2DViewMessageGerman = "Die aktuelle Ansicht ist keine 2D Ansicht.";
// English only, also on a German host.
constexpr const char* CannotCreate2DPlanMessage = "Can't create a 2D Plan.";

// The host's information alert with `text` large, no small text and one "OK" button; returns
// when the user has closed it. Main thread.
void ShowInformationAlert(const GS::UniString& text);
// The German text on a German host, otherwise the English one.
GS::UniString LocalizedText(const char* english, const char* german);
