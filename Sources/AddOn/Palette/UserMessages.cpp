// Information alerts of the add-on.
#include "UserMessages.hpp"

#include "DG.hpp"
#include "DornavelPalette.hpp"

void ShowInformationAlert(const GS::UniString& text)
{
    // One button only, so which one closed the alert tells nothing.
    DG::InformationAlert(text, GS::UniString(), AlertButtonOK);
}

GS::UniString LocalizedText(const char* english, const char* german)
{
    return DornavelPalette::IsGerman() ? GS::UniString(german) : GS::UniString(english);
}
