// Information alerts and modal dialogs, answered from the host's prepared answers.
#include "Emulator.hpp"

#include <cstdio>

namespace DG {

Int32 InformationAlert(const GS::UniString& largeText, const GS::UniString& smallText, const GS::UniString& button1Text,
                       const GS::UniString& button2Text, const GS::UniString& button3Text)
{
    Emulator::Host& host = Emulator::Host::Get();
    Emulator::Alert alert;
    alert.largeText = largeText;
    alert.smallText = smallText;
    for (const GS::UniString* button : {&button1Text, &button2Text, &button3Text}) {
        if (!button->IsEmpty())
            alert.buttons.Push(*button);
    }
    host.alerts.push_back(alert);
    host.Log("DG::InformationAlert", largeText.ToUtf8());
    if (host.printAlerts) {
        std::string text = largeText.ToUtf8();
        if (!smallText.IsEmpty())
            text += " " + smallText.ToUtf8();
        std::fprintf(stderr, "alert: %s\n", text.c_str());
    }
    Int32 answer = 1;
    if (!host.alertAnswers.empty()) {
        answer = host.alertAnswers.front();
        host.alertAnswers.pop_front();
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
    host.Log("DG::ModalDialog::Invoke", std::to_string(GetResourceId()));
    std::optional<GS::UniString> answer;
    if (!host.dialogAnswers.empty()) {
        answer = host.dialogAnswers.front();
        host.dialogAnswers.pop_front();
    }
    // No prepared answer: the user cancelled.
    if (!answer.has_value()) {
        result = Cancel;
        return false;
    }
    DialogAnswered(*answer);
    result = Accept;
    return true;
}

void ModalDialog::DialogAnswered(const GS::UniString& /*answer*/) {}

}  // namespace DG
