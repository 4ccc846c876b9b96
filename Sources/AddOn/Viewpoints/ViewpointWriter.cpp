// The viewpoint JSON text the page stores, and the host's current section planes it carries.
#include "Palette/DornavelPalette.hpp"
#include "Palette/TextHelpers.hpp"
#include "Viewpoints/VectorFunctions.hpp"
#include "Viewpoints/View3D.hpp"
#include "Viewpoints/ViewpointRecords.hpp"

#include "JSON.hpp"

#include <cmath>

namespace {

GS::UniString IntegerText(Int64 value)
{
    // The longest Int64 text, -9223372036854775808, takes 20 characters and a terminator, so 32
    // bytes hold every value.
    char buffer[32];
    GS::valuetostr(value, buffer, sizeof(buffer));
    return GS::UniString(buffer);
}

GS::UniString ComponentArrayText(const GS::Array<GS::UniString>& components)
{
    // The component texts are JSON objects already and go in as they are.
    return WrapString(JoinStrings(components, ","), "[", "]");
}

JSON::ValueRef NumberValue(double value)
{
    // JSON has no form for NaN or the infinities, so null stands in and the text stays parseable.
    // ReadVector answers false for a null coordinate, so a viewpoint with such a section is
    // refused when it is read back.
    if (!std::isfinite(value))
        return JSON::ValueRef(new JSON::NullValue());
    return JSON::ValueRef(new JSON::NumberValue(value));
}

JSON::ValueRef VectorValue(const API_Coord3D& v)
{
    auto object = GS::NewRef<JSON::ObjectValue>();
    object->AddValue("x", NumberValue(v.x));
    object->AddValue("y", NumberValue(v.y));
    object->AddValue("z", NumberValue(v.z));
    return object;
}

GS::UniString SectionsText(const GS::Array<DornavelPalette::ACSection>& sections)
{
    JSON::ArrayValue array;
    for (const DornavelPalette::ACSection& section : sections) {
        auto object = GS::NewRef<JSON::ObjectValue>();
        object->AddValue("location", VectorValue(section.location));
        object->AddValue("normal", VectorValue(section.normal));
        array.AddValue(object);
    }
    GS::UniString text;
    // A failed write gives an empty array, which ReadSections takes as no sections, and the object
    // around it stays well formed.
    if (JSON::JDOMStringWriter(false, 10).Write(array, &text) != NoError)
        return "[]";
    return text;
}

}  // namespace

// Camera, imageId and creatingTool come from the record; selection, visibility and sections are
// asked from the host at the time of the call, so the record's own lists are not written. The side
// vector is left out because GetViewpointFromJSObject computes it again from direction and up.
GS::UniString DornavelPalette::GetJsonStringFromViewpoint(ACViewpoint viewpoint)
{
    GS::Array<GS::UniString> members;
    // The reader takes 0 as perspective and any other integer as parallel.
    members.Push(GetJSONElementString("cameraType", IntegerText(viewpoint.isPerspective ? 0 : 1), true));
    members.Push(GetJSONElementString("location", GetUniStringFromVector(viewpoint.location), true));
    members.Push(GetJSONElementString("direction", GetUniStringFromVector(viewpoint.direction), true));
    members.Push(GetJSONElementString("up", GetUniStringFromVector(viewpoint.up), true));
    members.Push(GetJSONElementString("cameraFactor", GetJSONNumberString(viewpoint.cameraFactor), true));
    members.Push(GetJSONElementString("imageId", viewpoint.imageId, false));
    members.Push(GetJSONElementString("creatingTool", viewpoint.creatingTool, false));
    members.Push(GetJSONElementString("selectedGlobalIds", ComponentArrayText(GetSelectedElements()), true));

    // Without the element list the page gets no visibility at all rather than a wrong one.
    VisibilityProps visibility;
    if (GetVisibilityProps(&visibility)) {
        members.Push(GetJSONElementString("visibility", IntegerText(visibility.visibility ? 1 : 0), true));
        // GetViewpointFromJSObject looks the member up under exactly this spelling, so the key can
        // only change in both places together.
        members.Push(GetJSONElementString("visbilityExceptionGlobalIds",
                                          ComponentArrayText(GetComponentInfos(visibility.exceptions)), true));
    }

    members.Push(GetJSONElementString("sections", SectionsText(GetSections()), true));
    return WrapString(JoinStrings(members, ","), "{", "}");
}

// The result is empty when the host does not answer, when cutting is switched off or when there
// are no shapes.
GS::Array<DornavelPalette::ACSection> DornavelPalette::GetSections()
{
    GS::Array<ACSection> sections;
    API_3DCutPlanesInfo planes;
    if (ACAPI_Environment(APIEnv_Get3DCuttingPlanesID, &planes) == NoError && planes.isCutPlanes &&
        planes.shapes != nullptr) {
        for (Int16 i = 0; i < planes.nShapes; ++i) {
            // The shapes sit behind a handle, hence the double dereference; the reference is valid
            // only until the release below.
            const API_3DCutShapeType& shape = (*planes.shapes)[i];
            // pd is the plane's offset along its normal, so pd·n is a point on the plane.
            const API_Coord3D n = NormalizeVector(TransformVector(shape.pa, shape.pb, shape.pc));
            ACSection section;
            section.normal = NormalizeVector(n);
            // SetSections keeps only the distance along the normal, so the plane survives a round
            // trip but the point may not: location (4, 5, 3) with normal (0, 0, 1) is stored as pd
            // = 3 and comes back as (0, 0, 3).
            section.location = TransformVector(n.x * shape.pd, n.y * shape.pd, n.z * shape.pd);
            sections.Push(section);
        }
    }
    // Released after the loop, which reads from the block, and on every path; the collected
    // sections hold plain numbers and do not depend on it.
    ReleaseCutPlaneShapes(&planes);
    return sections;
}
