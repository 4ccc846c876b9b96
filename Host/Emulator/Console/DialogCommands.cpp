// Commands that answer the host's coming alerts, modal dialogs and file dialogs in advance, as
// the user will: each answer is taken by the next one shown, in turn.
#include "ConsoleRegistry.hpp"

namespace Console {

namespace {

// The answer shared by the commands below: the lengths of the three queues after the change, so a
// script can see how many prepared answers are still unused.
Json Pending(const Emulator::Host& host)
{
    return {{"pending",
             {{"alerts", host.ui.alertAnswers.size()},
              {"dialogs", host.ui.dialogAnswers.size()},
              {"fileDialogs", host.ui.fileDialogAnswers.size()}}}};
}

// Turns one JSON step into a DialogStep, or throws. The forms are tried in order, so an object
// with both "type" and "click" counts as a type step.
Emulator::DialogStep StepFromJson(const Json& step)
{
    using Emulator::DialogStep;
    if (step == "accept" || step == "ok")
        return DialogStep{DialogStep::Accept, 0, GS::UniString()};
    if (step == "cancel")
        return DialogStep{DialogStep::Cancel, 0, GS::UniString()};
    if (step.is_object() && step.contains("type") && step["type"].is_string()) {
        // "item" may be left out and is then 0: {"type":"abc"} gives item 0.
        const Json item = step.value("item", Json(0));
        // The range is tested before the cast to Int16, which would turn 40000 into a negative
        // item number.
        if (!item.is_number_integer() || item.get<long>() < 0 || item.get<long>() > 32767)
            throw CommandError("\"item\" must be an item number");
        return DialogStep{DialogStep::Type, Int16(item.get<long>()), GS::UniString(step["type"].get<std::string>())};
    }
    if (step.is_object() && step.contains("click") && step["click"].is_number_integer()) {
        // Unlike a type step, a click must name its item, so 0 is refused here.
        const long item = step["click"].get<long>();
        if (item < 1 || item > 32767)
            throw CommandError("\"click\" must be an item number");
        return DialogStep{DialogStep::Click, Int16(item), GS::UniString()};
    }
    throw CommandError("a step is \"accept\", \"cancel\", {\"type\": TEXT, \"item\": N} or {\"click\": N}, not " +
                       step.dump());
}

// Adds one answer to the end of the dialog queue, or clears the queues. The one-word kinds demand
// that nothing follows them, so "ok now" falls through to the usage error.
Json DialogAnswer(Context& context, const CommandLine& line)
{
    const char* usage = "usage: dialog-answer ok|cancel|text TEXT|steps JSON|clear";
    if (line.words.empty())
        throw CommandError(usage);
    const std::string& kind = line.words[0];
    std::deque<Emulator::DialogAnswer>& answers = context.host.ui.dialogAnswers;
    if (kind == "ok" && line.words.size() == 1) {
        answers.push_back(Emulator::DialogAnswer::Accepted());
    } else if (kind == "cancel" && line.words.size() == 1) {
        answers.push_back(Emulator::DialogAnswer::Cancelled());
    } else if (kind == "text") {
        // The text is the rest of the line after "text " (it may hold blanks).
        const std::size_t at = line.rest.find("text") + 4;
        // The rest begins with the kind, so `at` is 4, and just one separating character is
        // skipped: "text  hello" with two blanks gives " hello". A bare "text" prepares an empty
        // string. Trailing blanks were already cut by SplitCommandLine.
        std::string text = at < line.rest.size() ? line.rest.substr(at + 1) : std::string();
        answers.push_back(Emulator::DialogAnswer::Text(GS::UniString(text)));
    } else if (kind == "steps") {
        // Text that is not JSON gives a discarded value, which is no array either, so the next
        // test covers both mistakes.
        const Json steps = Json::parse(line.rest.substr(line.rest.find("steps") + 5), nullptr, false);
        if (!steps.is_array())
            throw CommandError("steps must be a JSON array of steps");
        // The whole array makes one answer for one dialog. It is queued only after every step has
        // been converted, so a bad step leaves the queue as it was.
        Emulator::DialogAnswer answer;
        for (const Json& step : steps)
            answer.steps.push_back(StepFromJson(step));
        answers.push_back(answer);
    } else if (kind == "clear" && line.words.size() == 1) {
        // Empties all three queues, those of alerts and file dialogs included, although the
        // command is named after dialogs only.
        context.host.ui.alertAnswers.clear();
        answers.clear();
        context.host.ui.fileDialogAnswers.clear();
    } else {
        throw CommandError(usage);
    }
    return Pending(context.host);
}

// Takes the rest of the line as the path, so it may hold blanks. The exact text "cancel" is
// reserved; a file of that name must be given with a folder in front.
Json FileDialogAnswer(Context& context, const CommandLine& line)
{
    if (line.rest.empty())
        throw CommandError("usage: file-dialog-answer PATH|cancel");
    if (line.rest == "cancel")
        context.host.ui.fileDialogAnswers.push_back(std::nullopt);
    else
        context.host.ui.fileDialogAnswers.push_back(line.rest);
    return Pending(context.host);
}

Json AlertAnswer(Context& context, const CommandLine& line)
{
    // Accepts exactly one word of one character from 1 to 3; the length is tested before the
    // character is read.
    if (line.words.size() != 1 || line.words[0].empty() || line.words[0].size() > 1 || line.words[0][0] < '1' ||
        line.words[0][0] > '3')
        throw CommandError("usage: alert-answer 1|2|3 (the button the user presses)");
    // Subtracting '0' turns the digit into its number, so "2" queues button 2.
    context.host.ui.alertAnswers.push_back(Int32(line.words[0][0] - '0'));
    return Pending(context.host);
}

const Registrar registrar([] {
    RegisterCommand("dialog-answer", DialogAnswer,
                    "dialog-answer ok|cancel|text TEXT|steps JSON|clear  how the user answers the next modal dialog "
                    "(steps: [{\"type\":TEXT,\"item\":N}, {\"click\":N}, \"accept\", \"cancel\"]); clear forgets "
                    "every prepared answer");
    RegisterCommand("file-dialog-answer", FileDialogAnswer,
                    "file-dialog-answer PATH|cancel  what the user chooses in the next file dialog");
    RegisterCommand("alert-answer", AlertAnswer, "alert-answer N  the button the user presses in the next alert");
});

}  // namespace

}  // namespace Console
