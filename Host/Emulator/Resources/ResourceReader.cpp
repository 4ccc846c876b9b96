// The add-on's resources, read from the resource text files (*.rsrc) of a folder. The format is
// described at the top of Resources/Dornavel.rsrc.
#include "State/RegistrationState.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

namespace Emulator {

namespace {

const std::set<std::string> DialogItemKinds = {"browser", "button", "text", "edit", "list", "checkbox", "separator"};

// Collects the resources of all files before any reach the RegistrationState. Ids are separate for
// each kind, so a menu and a dialog may share one.
struct Resources {
    std::map<GSResID, std::vector<GS::UniString>> stringLists;
    std::map<GSResID, std::vector<GS::UniString>> menus;
    std::map<GSResID, DialogResource> dialogs;
};

// Thrown with the bare message by the parsing functions; ReadFile puts the line number in front
// and LoadResources the path, giving "path:line: message".
class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Splits one line into words: bare words, and double-quoted texts with \" \\ \n escapes.
struct Word {
    std::string text;
    // Kept because the quotes are gone from `text`: it tells the text "end" from the keyword, and
    // "5" from the number.
    bool quoted = false;
};

std::vector<Word> SplitLine(const std::string& line)
{
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // Reached only where a word would start, so a # inside a quoted text or in the middle of a
        // bare word stays part of it.
        if (line[i] == '#')
            break;  // the rest is a comment
        Word word;
        if (line[i] == '"') {
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    word.text += c;
                    continue;
                }
                // A backslash at the end of the line escapes nothing; leaving the loop with
                // `closed` false reports the missing quote.
                if (i == line.size())
                    break;
                const char escaped = line[i++];
                if (escaped == 'n')
                    word.text += '\n';
                else if (escaped == '"' || escaped == '\\')
                    word.text += escaped;
                else
                    throw ParseError(std::string("unknown escape \\") + escaped);
            }
            if (!closed)
                throw ParseError("text without its closing quote");
            if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                throw ParseError("a text must be followed by a blank");
        } else {
            // A bare word also ends at a quote, so 1"Open" splits into the number 1 and the text
            // Open without a blank between them.
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '"')
                word.text += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// Accepts an optional minus and decimal digits in a bare word, then checks the range with both
// ends included. `what` names the value in the error.
long ParseNumber(const Word& word, long minimum, long maximum, const char* what)
{
    const std::string& text = word.text;
    // The emptiness test must precede text[0]. A lone "-" leaves no characters for all_of, which
    // is then true, hence its own test. At most nine characters keep std::stol from overflowing
    // even a 32-bit long.
    const bool digits = !word.quoted && !text.empty() &&
                        std::all_of(text.begin() + (text[0] == '-' ? 1 : 0), text.end(),
                                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
                        text != "-" && text.size() < 10;
    if (!digits)
        throw ParseError(std::string(what) + " must be a number, not \"" + text + "\"");
    const long value = std::stol(text);
    if (value < minimum || value > maximum)
        throw ParseError(std::string(what) + " " + text + " is out of range");
    return value;
}

// The result refers into `words`, so it is valid only as long as they are. An index past the end
// gives the same error as an unquoted word.
const std::string& ExpectText(const std::vector<Word>& words, std::size_t index, const char* what)
{
    if (index >= words.size() || !words[index].quoted)
        throw ParseError(std::string(what) + " must be a text in double quotes");
    return words[index].text;
}

void ExpectCount(const std::vector<Word>& words, std::size_t count, const char* form)
{
    if (words.size() != count)
        throw ParseError(std::string("expected ") + form);
}

// One resource being read: its kind, id and the items so far.
struct OpenResource {
    std::string kind;  // "strings", "menu" or "dialog"
    GSResID id = 0;
    std::vector<GS::UniString> texts;
    DialogResource dialog;
};

// Moves the finished resource into the map of its kind. emplace does not replace an entry, so a
// repeated id is noticed, also across files, as they all share one Resources.
void CloseResource(OpenResource& open, Resources& resources)
{
    bool added = false;
    if (open.kind == "strings")
        added = resources.stringLists.emplace(open.id, std::move(open.texts)).second;
    else if (open.kind == "menu")
        added = resources.menus.emplace(open.id, std::move(open.texts)).second;
    else
        added = resources.dialogs.emplace(open.id, std::move(open.dialog)).second;
    if (!added)
        throw ParseError(open.kind + " " + std::to_string(open.id) + " is defined twice");
}

void ReadItem(const std::vector<Word>& words, OpenResource& open)
{
    // A menu just opened holds its title, so count is 1 and item 1 is expected; an empty string
    // list has count 0 and also expects item 1. Requiring the exact next number keeps each item's
    // position in the vector tied to its number.
    const std::size_t count = open.kind == "dialog" ? open.dialog.items.size() : open.texts.size();
    // A menu's texts start with its title, so its item n is text n.
    const std::size_t next = open.kind == "menu" ? count : count + 1;
    const long index = ParseNumber(words[0], 1, 32767, "item number");
    if (std::size_t(index) != next)
        throw ParseError("item " + std::to_string(index) + " out of order: items are numbered from 1, expected " +
                         std::to_string(next));
    if (open.kind == "dialog") {
        if (words.size() != 2 && words.size() != 3)
            throw ParseError("expected N KIND or N KIND \"title\"");
        if (words[1].quoted || DialogItemKinds.count(words[1].text) == 0)
            throw ParseError("unknown dialog item kind \"" + words[1].text + "\"");
        // Both lists grow together, so a kind and its title share an index; an item without a
        // title gets an empty text to keep them level.
        open.dialog.items.push_back(words[1].text);
        open.dialog.itemTexts.push_back(words.size() == 3 ? GS::UniString(ExpectText(words, 2, "the item's title"))
                                                          : GS::UniString());
    } else {
        ExpectCount(words, 2, "N \"text\"");
        open.texts.push_back(GS::UniString(ExpectText(words, 1, "the item")));
    }
}

void OpenNew(const std::vector<Word>& words, OpenResource& open)
{
    // Starts from a fresh resource, so no texts or dialog items of the one before it carry over.
    open = OpenResource();
    open.kind = words[0].text;
    if (words.size() < 2)
        throw ParseError(open.kind + " needs its resource id");
    open.id = GSResID(ParseNumber(words[1], 1, 32767, "resource id"));
    if (open.kind == "strings") {
        ExpectCount(words, 2, "strings ID");
    } else if (open.kind == "menu") {
        ExpectCount(words, 3, "menu ID \"title\"");
        // The title takes position 0, which ReadItem relies on when it numbers the menu's items.
        open.texts.push_back(GS::UniString(ExpectText(words, 2, "the menu title")));
    } else {
        ExpectCount(words, 4, "dialog ID \"title\" WIDTHxHEIGHT");
        open.dialog.title = GS::UniString(ExpectText(words, 2, "the dialog title"));
        const std::string& size = words[3].text;
        // Splits at the first x: 640x480 gives 640 and 480. In 640x480x2 the second part is
        // "480x2", which ParseNumber refuses, as it does the empty part of "640x".
        const std::size_t x = size.find('x');
        if (words[3].quoted || x == std::string::npos)
            throw ParseError("the dialog size must be WIDTHxHEIGHT, not \"" + size + "\"");
        // The upper limit of 32767 is what makes the cast to Int16 lossless.
        open.dialog.width = Int16(ParseNumber({size.substr(0, x), false}, 1, 32767, "the dialog width"));
        open.dialog.height = Int16(ParseNumber({size.substr(x + 1), false}, 1, 32767, "the dialog height"));
    }
}

void ReadFile(const std::filesystem::path& path, Resources& resources)
{
    std::ifstream file(path);
    // Thrown outside the try block, so it gets no line number; the leading blank follows the colon
    // LoadResources puts after the path.
    if (!file)
        throw ParseError(" cannot be read");
    OpenResource open;
    std::string line;
    int lineNumber = 0;
    try {
        while (std::getline(file, line)) {
            ++lineNumber;
            const std::vector<Word> words = SplitLine(line);
            if (words.empty())
                continue;
            // A quoted first word counts as empty, so it can never act as a keyword.
            const std::string& first = words[0].quoted ? std::string() : words[0].text;
            if (first == "strings" || first == "menu" || first == "dialog") {
                if (!open.kind.empty())
                    throw ParseError(open.kind + " " + std::to_string(open.id) + " is not closed with \"end\"");
                OpenNew(words, open);
            } else if (first == "end") {
                ExpectCount(words, 1, "end alone on its line");
                if (open.kind.empty())
                    throw ParseError("\"end\" without a resource");
                CloseResource(open, resources);
                // An empty kind is the mark for "no resource open". Without this, the next
                // resource would be refused as if this one still lacked its "end".
                open.kind.clear();
            } else if (!open.kind.empty()) {
                ReadItem(words, open);
            } else {
                throw ParseError("expected strings, menu or dialog, not \"" + words[0].text + "\"");
            }
        }
        // A resource cannot continue in the next file; the error carries the number of the last
        // line read.
        if (!open.kind.empty())
            throw ParseError(open.kind + " " + std::to_string(open.id) + " is not closed with \"end\"");
    } catch (const ParseError& e) {
        throw ParseError(std::to_string(lineNumber) + ": " + e.what());
    }
}

}  // namespace

// Reads every *.rsrc file directly in the folder and replaces the current resources only when all
// of them parse; on failure the old ones stay. A null `error` is allowed and drops the message.
bool RegistrationState::LoadResources(const std::string& folder, std::string* error)
{
    std::string ignored;
    if (error == nullptr)
        error = &ignored;
    std::error_code failure;
    std::vector<std::filesystem::path> files;
    // The error_code forms of the constructor and increment report a failure instead of throwing,
    // and the loop stops on it so that the check below can name it.
    for (std::filesystem::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) {
        if (it->path().extension() == ".rsrc")
            files.push_back(it->path());
    }
    if (failure) {
        *error = folder + ": " + failure.message();
        return false;
    }
    if (files.empty()) {
        *error = folder + ": holds no resource file (*.rsrc)";
        return false;
    }
    // Directory order is unspecified; sorting makes the reading order, and so the file blamed for
    // a duplicate id, the same on every run.
    std::sort(files.begin(), files.end());

    Resources resources;
    for (const std::filesystem::path& path : files) {
        try {
            ReadFile(path, resources);
        } catch (const ParseError& e) {
            *error = path.string() + ":" + e.what();
            return false;
        }
    }
    stringLists = std::move(resources.stringLists);
    menuResources = std::move(resources.menus);
    dialogResources = std::move(resources.dialogs);
    return true;
}

}  // namespace Emulator
