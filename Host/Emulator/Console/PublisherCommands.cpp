// The publisher's fault injection from the console: which publisher items it is to fail on.
#include "ConsoleRegistry.hpp"

namespace Console {

namespace {

// The answer is read back from the host, so both branches of PublisherFail report the set in force
// after the change; with no failing items it is an empty array, not null.
Json FailingItems(const Emulator::Host& host)
{
    Json items = Json::array();
    for (const API_Guid& guid : host.publisher.failingItems)
        items.push_back(APIGuidToString(guid).ToUtf8());
    return {{"failing", items}};
}

Json PublisherFail(Context& context, const CommandLine& line)
{
    if (line.words.empty())
        throw CommandError("usage: publisher-fail ITEM-GUID...|none");
    // "none" clears the set only as the sole word; among other words it is taken as a GUID like
    // them.
    if (line.words.size() == 1 && line.words[0] == "none") {
        context.host.publisher.failingItems.clear();
        return FailingItems(context.host);
    }
    // Names are gathered here first, so a bad one throws while the host's set is untouched. The
    // finished set replaces the old one rather than adding to it, and a GUID given twice counts
    // once.
    std::set<API_Guid> items;
    for (const std::string& text : line.words) {
        GS::Guid guid;
        if (guid.ConvertFromString(text.c_str()) != NoError)
            throw CommandError("\"" + text + "\" is not a GUID; nothing changed");
        const API_Guid item = GSGuid2APIGuid(guid);
        if (context.host.navigator.FindItem(item) == nullptr)
            throw CommandError("no publisher item has the GUID " + text + "; nothing changed");
        items.insert(item);
    }
    context.host.publisher.failingItems = std::move(items);
    return FailingItems(context.host);
}

const Registrar registrar([] {
    RegisterCommand("publisher-fail", PublisherFail,
                    "publisher-fail ITEM-GUID...|none  the publisher fails on these items (none: on no item)");
});

}  // namespace

}  // namespace Console
