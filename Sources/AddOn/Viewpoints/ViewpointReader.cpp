// Reading the page's viewpoint object into a viewpoint record.
#include "Palette/DornavelPalette.hpp"
#include "Palette/ScriptConversions.hpp"
#include "Viewpoints/VectorFunctions.hpp"
#include "Viewpoints/ViewpointReader.hpp"

#include <cmath>

namespace {

using JSRef = GS::Ref<DG::JSBase, GS::Counter>;

// The page writes "no value" as null; it counts as a null reference.
bool IsNull(const JSRef& value)
{
    if (value.IsNull())
        return true;
    const auto* single = dynamic_cast<const DG::JSValue*>(value.Get());
    return single != nullptr && single->GetType() == DG::JSValue::NULLTYPE;
}

bool IsObject(const JSRef& value)
{
    return dynamic_cast<const DG::JSObject*>(value.Get()) != nullptr;
}

// A missing member is a structural fault of the page's object.
const JSRef& GetMember(const DG::JSObject::MemberTable& members, const char* key)
{
    return members.Get(GS::UniString(key));
}

bool IsFinite(const API_Coord3D& vector)
{
    return std::isfinite(vector.x) && std::isfinite(vector.y) && std::isfinite(vector.z);
}

// Reads {"x","y","z"}; false when a coordinate holds no value or is not a finite number (NaN and
// the infinities would reach the host's camera and planes). The object itself must be one.
bool ReadVector(const JSRef& value, API_Coord3D* out)
{
    if (!IsObject(value))
        throw GS::ClassCastException();
    const DG::JSObject::MemberTable& members = static_cast<const DG::JSObject*>(value.Get())->GetItemTable();
    for (const char* key : {"x", "y", "z"}) {
        if (IsNull(GetMember(members, key)))
            return false;
    }
    return GetAPI_Vector3DFromJSVariable(value, out) && IsFinite(*out);
}

// A plane needs a direction: a normal whose squared length is a positive, finite number.
bool IsPlaneNormal(const API_Coord3D& normal)
{
    const double squared = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
    return std::isfinite(squared) && squared > 0.0;
}

// False when the section's location or normal is no vector at all.
bool ReadSection(const JSRef& value, DornavelPalette::ACSection* section)
{
    if (IsNull(value))
        throw GS::NullReferenceException();
    if (!IsObject(value))
        throw GS::ClassCastException();
    const DG::JSObject::MemberTable members = static_cast<const DG::JSObject*>(value.Get())->GetItemTable();
    const JSRef location = GetMember(members, "location");
    const JSRef normal = GetMember(members, "normal");
    if (IsNull(location) || !IsObject(location) || !ReadVector(location, &section->location))
        return false;
    if (IsNull(normal) || !IsObject(normal) || !ReadVector(normal, &section->normal) || !IsPlaneNormal(section->normal))
        return false;
    section->normal = NormalizeVector(section->normal);
    return true;
}

// A null value gives no sections; anything else must be an array.
bool ReadSections(const JSRef& value, GS::Array<DornavelPalette::ACSection>* sections)
{
    if (IsNull(value))
        return true;
    const auto* array = dynamic_cast<const DG::JSArray*>(value.Get());
    if (array == nullptr)
        throw GS::ClassCastException();
    for (const JSRef& item : array->GetItemArray()) {
        DornavelPalette::ACSection section;
        if (!ReadSection(item, &section))
            return false;
        sections->Push(section);
    }
    return true;
}

}  // namespace

bool GetViewpointFromJSObject(const GS::Ref<DG::JSBase, GS::Counter>& object, DornavelPalette::ACViewpoint* viewpoint)
{
    if (IsNull(object))
        return false;
    if (!IsObject(object))
        throw GS::ClassCastException();
    // A copy, so the page's object may go away while the record is filled.
    const DG::JSObject::MemberTable members = static_cast<const DG::JSObject*>(object.Get())->GetItemTable();

    const JSRef cameraType = GetMember(members, "cameraType");
    if (IsNull(cameraType))
        return false;
    int cameraTypeValue = 0;
    if (!GetIntegerFromJSVariable(cameraType, &cameraTypeValue))
        return false;
    viewpoint->isPerspective = cameraTypeValue == 0;

    const JSRef location = GetMember(members, "location");
    if (IsNull(location) || !ReadVector(location, &viewpoint->location))
        return false;

    const JSRef direction = GetMember(members, "direction");
    if (IsNull(direction) || !ReadVector(direction, &viewpoint->direction))
        return false;
    viewpoint->direction = NormalizeVector(viewpoint->direction);

    const JSRef up = GetMember(members, "up");
    if (IsNull(up) || !ReadVector(up, &viewpoint->up))
        return false;
    viewpoint->up = NormalizeVector(viewpoint->up);
    viewpoint->side = CrossProduct(viewpoint->direction, viewpoint->up);

    const JSRef cameraFactor = GetMember(members, "cameraFactor");
    if (IsNull(cameraFactor))
        return false;
    int cameraFactorInteger = 0;
    if (GetIntegerFromJSVariable(cameraFactor, &cameraFactorInteger))
        viewpoint->cameraFactor = double(cameraFactorInteger);
    else
        viewpoint->cameraFactor = GetDoubleFromJSVariable(cameraFactor);
    if (!std::isfinite(viewpoint->cameraFactor))
        return false;

    const JSRef visibility = GetMember(members, "visibility");
    if (IsNull(visibility) || !GetBoolFromJSVariable(visibility, &viewpoint->visibility))
        return false;

    const JSRef selected = GetMember(members, "selectedGlobalIds");
    if (IsNull(selected))
        return false;
    viewpoint->selectedGlobalIds = GetStringArrayFromJSVariable(selected);

    const JSRef exceptions = GetMember(members, "visbilityExceptionGlobalIds");
    if (IsNull(exceptions))
        return false;
    viewpoint->visibilityExceptionGlobalIds = GetStringArrayFromJSVariable(exceptions);

    const JSRef sections = GetMember(members, "sections");
    if (IsNull(sections))
        return false;
    viewpoint->sections.Clear();
    return ReadSections(sections, &viewpoint->sections);
}

GS::Array<DornavelPalette::ACSection> GetSectionsFromJSVariable(const GS::Ref<DG::JSBase, GS::Counter>& value)
{
    GS::Array<DornavelPalette::ACSection> sections;
    if (!ReadSections(value, &sections))
        throw GS::NullReferenceException();
    return sections;
}

DornavelPalette::ACSection GetSectionFromJSVariable(const GS::Ref<DG::JSBase, GS::Counter>& value)
{
    DornavelPalette::ACSection section;
    if (!ReadSection(value, &section))
        throw GS::NullReferenceException();
    return section;
}
