// IFC files made by tests.
#include "IfcTestFiles.hpp"

namespace IfcTestFiles {

std::string DeepPlacementIfcText(std::size_t placements)
{
    // The fixed entities use numbers below 100 and the chain starts at 100, so the two cannot
    // collide. Lengths are in metres, which makes the 0.001 of point #7 the 1 mm step shared by
    // every axis.
    std::string text = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('ViewDefinition [ReferenceView_V1.2]'),'2;1');\n"
                       "FILE_NAME('deep.ifc','2024-01-01T00:00:00',(''),(''),'test','test','');\n"
                       "FILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n"
                       "#1=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);\n"
                       "#2=IFCUNITASSIGNMENT((#1));\n"
                       "#3=IFCCARTESIANPOINT((0.,0.,0.));\n"
                       "#4=IFCAXIS2PLACEMENT3D(#3,$,$);\n"
                       "#5=IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05,#4,$);\n"
                       "#6=IFCPROJECT('0YvctVUKr0kugbFTf53O9L',$,'Deep',$,$,$,$,(#5),#2);\n"
                       "#7=IFCCARTESIANPOINT((0.001,0.,0.));\n";
    // Placement i is #(first + 2i), its own axis #(first + 2i + 1): each moves 1 mm along x.
    text.reserve(text.size() + placements * 80 + 200);
    const std::size_t first = 100;
    for (std::size_t i = 0; i < placements; ++i) {
        const std::string placement = std::to_string(first + 2 * i);
        const std::string axis = std::to_string(first + 2 * i + 1);
        text += "#" + axis + "=IFCAXIS2PLACEMENT3D(#7,$,$);\n";
        text += "#" + placement + "=IFCLOCALPLACEMENT(";
        // The first placement has no parent and is written with $; the others name the one two
        // numbers back, so i = 2 writes #104 relative to #102.
        text += i == 0 ? std::string("$") : "#" + std::to_string(first + 2 * i - 2);
        text += ",#" + axis + ");\n";
    }
    // Three placements are #100, #102 and #104, and 100 + 2 * 3 - 2 gives the last. With none, the
    // formula would name #98, which does not exist, so the proxy gets $.
    const std::string last = placements == 0 ? std::string("$") : "#" + std::to_string(first + 2 * placements - 2);
    text += "#9=IFCBUILDINGELEMENTPROXY('3ZYW59sxj8lei475l7EhLU',$,'Deep',$,$," + last + ",$,$,$);\n";
    text += "ENDSEC;\nEND-ISO-10303-21;\n";
    return text;
}

}  // namespace IfcTestFiles
