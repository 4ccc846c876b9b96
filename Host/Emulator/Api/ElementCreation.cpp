// Creating elements from their main records, and the undoable commands they must run in.
#include "Api/Dispatch.hpp"

#include <cmath>

using Emulator::Host;

namespace {

bool IsKnownType(API_ElemTypeID type)
{
    switch (type) {
    case API_WallID:
    case API_ColumnID:
    case API_BeamID:
    case API_WindowID:
    case API_DoorID:
    case API_ObjectID:
    case API_SlabID:
    case API_RoofID:
    case API_ZoneID:
    case API_StairID:
        return true;
    default:
        return false;
    }
}

bool IsUsableBox(const API_Box3D& box)
{
    for (double value : {box.xMin, box.yMin, box.zMin, box.xMax, box.yMax, box.zMax}) {
        if (!std::isfinite(value))
            return false;
    }
    return box.xMin <= box.xMax && box.yMin <= box.yMax && box.zMin <= box.zMax;
}

}  // namespace

GSErrCode ACAPI_Element_Create(API_Element* element, API_ElementMemo* memo)
{
    Host& host = Host::Get();
    if (GSErrCode err =
            host.Enter("ACAPI_Element_Create", element == nullptr ? std::string("null")
                                                                  : std::to_string(int(element->header.typeID)) +
                                                                        (memo == nullptr ? "" : ", memo")))
        return err;
    // The host changes its database only inside an undoable command.
    if (host.undo.running == nullptr) {
        host.calls.RecordMisuse("ACAPI_Element_Create", "called outside an undoable command");
        return APIERR_NEEDSUNDOSCOPE;
    }
    if (element == nullptr || !IsKnownType(element->header.typeID))
        return APIERR_BADPARS;
    if (element->geometry.hasBody && !IsUsableBox(element->geometry.box))
        return APIERR_BADPARS;

    Emulator::Element created;
    created.guid = GSGuid2APIGuid(GS::Guid::Generate());
    created.type = element->header.typeID;
    created.typeName = Emulator::ElementTypeName(created.type);
    created.has3D = element->geometry.hasBody;
    created.box = element->geometry.hasBody ? element->geometry.box : API_Box3D();
    created.shownIn3D = true;
    host.model.GetProject().elements.push_back(created);
    host.undo.running->createdElements.push_back(created.guid);
    element->header.guid = created.guid;
    return NoError;
}

GSErrCode ACAPI_CallUndoableCommand(const GS::UniString& undoString, const std::function<GSErrCode()>& command)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_CallUndoableCommand", undoString.ToUtf8()))
        return err;
    if (host.undo.running != nullptr) {
        host.calls.RecordMisuse("ACAPI_CallUndoableCommand", "called inside another undoable command");
        return APIERR_GENERAL;
    }
    if (!command)
        return APIERR_BADPARS;
    // What the command changes is undone when it fails: the project as it was is kept.
    const std::vector<Emulator::Element> before = host.model.GetProject().elements;
    Emulator::UndoStep step;
    step.title = undoString;
    host.undo.running = &step;
    GSErrCode result = APIERR_GENERAL;
    try {
        result = command();
    } catch (...) {
        host.undo.running = nullptr;
        host.model.GetProject().elements = before;
        throw;
    }
    host.undo.running = nullptr;
    if (result != NoError) {
        host.model.GetProject().elements = before;
        return result;
    }
    host.undo.steps.push_back(std::move(step));
    return NoError;
}
