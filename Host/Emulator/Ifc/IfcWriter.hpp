// Writing IFC4 files: a STEP header and data section with the project, one site, building and
// storey, metric units, and each product with its GlobalId, name, a shape placed where its box
// lies (its footprint, or the box's rectangle, extruded over the box's height), so that any IFC
// reader finds the box again, and its property sets.
#pragma once

#include "IfcModel.hpp"

#include <memory>
#include <string>

namespace Emulator::Ifc {

// Writes one file product by product: each product's entities go to the file as it is added, so
// memory stays small whatever the number of products. The target is written in place, as the
// host's save writes it: Begin empties the file there (a reader holding it sees the new bytes),
// and a save that fails or is abandoned before Finish leaves it damaged.
//
// Every call answers false with the reason in *error; after a failure only the destructor is left.
// One writer is used by one thread at a time; writers of different files may run in parallel.
class IfcWriter {
public:
    IfcWriter();
    ~IfcWriter();
    IfcWriter(const IfcWriter&) = delete;
    IfcWriter& operator=(const IfcWriter&) = delete;

    // Starts the file. An empty projectGlobalId is derived from the project's name, so the same
    // project keeps its identity from one export to the next.
    bool Begin(const std::string& path, const std::string& projectName, const std::string& projectGlobalId,
               std::string* error);
    // Refuses a GlobalId that is not one or that was already written, an entity that is not an
    // IFC4 element entity (or IfcSpace), a box with a minimum above its maximum or a number that
    // is not finite, a footprint of fewer than 3 points or outside the box (or without one), and a
    // property set without a name or a property, or with a value not in its type's form.
    bool Add(const Product& product, std::string* error);
    bool Finish(std::string* error);

private:
    struct State;
    std::unique_ptr<State> state;
};

// The whole model in one call, with IfcWriter.
bool WriteIfcFile(const Model& model, const std::string& path, std::string* error);

}  // namespace Emulator::Ifc
