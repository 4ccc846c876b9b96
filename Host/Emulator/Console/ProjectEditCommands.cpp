// Commands that change the open project as the user of the host would, each followed by the
// host's notification that the project's database changed.
#include "ConsoleRegistry.hpp"

#include <set>
#include <utility>
#include <vector>

namespace Console {

namespace {

// Deletes the elements named by element or IFC GUID; every name must find an element, else
// nothing is deleted.
Json DeleteElements(Context& context, const CommandLine& line)
{
    if (line.words.empty())
        throw CommandError("usage: delete-elements GUID...");
    std::set<API_Guid> doomed;
    for (const std::string& text : line.words) {
        API_Guid guid;
        if (!context.host.model.ResolveElement(text, &guid))
            throw CommandError("no element of the project is \"" + text + "\"; nothing deleted");
        doomed.insert(guid);
    }
    context.host.EditProject([&doomed](Emulator::Project& project) {
        std::vector<Emulator::Element> kept;
        for (const Emulator::Element& element : std::as_const(project.elements)) {
            if (doomed.count(element.guid) == 0)
                kept.push_back(element);
        }
        project.elements = std::move(kept);
    });
    return {{"deleted", doomed.size()}, {"elementCount", context.host.model.GetProject().elements.size()}};
}

const Registrar registrar([] {
    RegisterCommand("delete-elements", DeleteElements,
                    "delete-elements GUID...  delete elements (element or IFC GUIDs), as the user does");
});

}  // namespace

}  // namespace Console
