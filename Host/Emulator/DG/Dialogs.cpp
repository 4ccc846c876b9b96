// Information alerts and modal dialogs, answered from the host's prepared answers. Main thread.
#include "DG.hpp"
#include "Host/Host.hpp"

#include <cstdio>

namespace DG {

Int32 InformationAlert(const GS::UniString& largeText, const GS::UniString& smallText, const GS::UniString& button1Text,
                       const GS::UniString& button2Text, const GS::UniString& button3Text)
{
    Emulator::Host& host = Emulator::Host::Get();
    // A refused alert is closed at once with its first button.
    if (host.Enter("DG::InformationAlert", largeText.ToUtf8()) != NoError)
        return 1;
    Emulator::Alert alert;
    alert.largeText = largeText;
    alert.smallText = smallText;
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
    Int32 answer = 1;
    if (!host.ui.alertAnswers.empty()) {
        answer = host.ui.alertAnswers.front();
        host.ui.alertAnswers.pop_front();
    }
    return answer;
}

ModalDialog::ModalDialog(GSResModule resModule, GSResID resId, GSResModule dialogIconModule)
    : Panel(resModule, resId, dialogIconModule)
{
}

ModalDialog::~ModalDialog() = default;

bool ModalDialog::Invoke()
{
    Emulator::Host& host = Emulator::Host::Get();
    answer.Clear();
    result = Cancel;
    if (host.Enter("DG::ModalDialog::Invoke", std::to_string(GetResourceId())) != NoError)
        return false;
    std::optional<GS::UniString> prepared;
    if (!host.ui.dialogAnswers.empty()) {
        prepared = host.ui.dialogAnswers.front();
        host.ui.dialogAnswers.pop_front();
    }
    // No prepared answer: the user cancelled.
    if (!prepared.has_value())
        return false;
    answer = *prepared;
    result = Accept;
    return true;
}

}  // namespace DG
