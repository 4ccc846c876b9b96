// Creating elements from their main records and memos, and the undoable commands they must run in.
#include "Api/Dispatch.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

using Emulator::Host;

namespace {

// The list of types that may be created. Any type without a case here falls to the default, and
// ACAPI_Element_Create answers APIERR_BADPARS for it before building an element. If
// Emulator::HasPolygon also accepts a type added here, its callers must pass a memo with the
// outline.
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

// Equal bounds pass, so a flat or point-sized box is accepted; a box with a minimum above its
// maximum is not.
bool IsUsableBox(const API_Box3D& box)
{
    // The ordering test below would reject a NaN by itself, but not an infinity: a box from 0 to
    // infinity is correctly ordered, so finiteness needs its own check.
    for (double value : {box.xMin, box.yMin, box.zMin, box.xMax, box.yMax, box.zMax}) {
        if (!std::isfinite(value))
            return false;
    }
    return box.xMin <= box.xMax && box.yMin <= box.yMax && box.zMin <= box.zMax;
}

// The refusal's code, with its reason on standard error.
GSErrCode Refuse(GSErrCode code, API_ElemTypeID type, const std::string& reason)
{
    std::fprintf(stderr, "host: ACAPI_Element_Create refused a %s: %s\n", Emulator::ElementTypeName(type).c_str(),
                 reason.c_str());
    // The code comes back unchanged, so a check can log its reason and return in one statement.
    return code;
}

// The outline a polygon element's record and memo give, or the refusal's code (and *outline is
// left as it is). The host reads as many points and ends as the record counts, after checking
// that the handles hold them.
GSErrCode ReadPolygon(const API_Element& element, const API_ElementMemo* memo, std::vector<API_Coord>* outline)
{
    const API_ElemTypeID type = element.header.typeID;
    if (memo == nullptr || memo->coords == nullptr)
        return Refuse(APIERR_BADPARS, type, "it needs its polygon, the memo's coordinates");
    const API_Polygon& poly = element.poly;
    if (memo->pends == nullptr || poly.nSubPolys != 1)
        return Refuse(APIERR_BADPARS, type,
                      "its polygon needs exactly one ring, counted in poly.nSubPolys and ended in the memo's pends");
    if (poly.nArcs != 0)
        return Refuse(APIERR_BADPARS, type, "the host keeps polygons of straight edges only (poly.nArcs 0)");
    const Int32 nCoords = poly.nCoords;
    // The count includes the closing repeat of the first point, so a triangle has nCoords 4, the
    // smallest ring accepted.
    if (nCoords < 4)
        return Refuse(APIERR_IRREGULARPOLY, type,
                      "poly.nCoords " + std::to_string(nCoords) + ": a closed outline has at least 4 points");
    const GSHandle coordsHandle = reinterpret_cast<GSHandle>(memo->coords);
    const GSHandle pendsHandle = reinterpret_cast<GSHandle>(memo->pends);
    if (BMGetHandleSize(coordsHandle) < Int32(sizeof(API_Coord)) * (nCoords + 1) ||
        BMGetHandleSize(pendsHandle) < Int32(sizeof(Int32)) * 2)
        return Refuse(APIERR_BADPARS, type, "the memo's handles hold fewer points or ends than poly counts");
    // Slot 0 of coords holds no point: the outline runs from index 1 to nCoords. That is why the
    // size check above asks for nCoords + 1 records, five for a triangle, and for two pends.
    const API_Coord* coords = *memo->coords;
    const Int32* pends = *memo->pends;
    // The ring ends at index nCoords and slot 0 of pends stays 0. ACAPI_Element_GetMemo writes the
    // same layout, so a memo read from one element can be used to create another.
    if (pends[0] != 0 || pends[1] != nCoords)
        return Refuse(APIERR_IRREGULARPOLY, type, "the memo's pends must be 0 and poly.nCoords");
    // The comparison is exact, without tolerance: the last point must repeat the first one's very
    // values.
    if (coords[nCoords].x != coords[1].x || coords[nCoords].y != coords[1].y)
        return Refuse(APIERR_IRREGULARPOLY, type, "the outline does not end at its first point");
    // Copies indexes 1 to nCoords - 1 and so drops the closing repeat: a triangle's 4 counted
    // points become 3 stored ones. ACAPI_Element_GetMemo adds the repeat again.
    std::vector<API_Coord> points(coords + 1, coords + nCoords);
    // An empty text means no fault was found; otherwise the text itself becomes the logged reason.
    const std::string fault = Emulator::PolygonFault(points);
    if (!fault.empty())
        return Refuse(APIERR_IRREGULARPOLY, type, fault);
    *outline = std::move(points);
    return NoError;
}

}  // namespace

GSErrCode ACAPI_Element_Create(API_Element* element, API_ElementMemo* memo)
{
    Host& host = Host::Get();
    // The log text is built before the parameters are checked, so it has to cope with a null
    // element itself.
    if (GSErrCode err =
            host.Enter("ACAPI_Element_Create", element == nullptr ? std::string("null")
                                                                  : std::to_string(int(element->header.typeID)) +
                                                                        (memo == nullptr ? "" : ", memo")))
        return err;
    // The host changes its database only inside an undoable command.
    if (host.undo.running == nullptr) {
        // undo.running points at a step while ACAPI_CallUndoableCommand is executing its command.
        // Without one there would be no step to note the new element in.
        host.calls.RecordMisuse("ACAPI_Element_Create", "called outside an undoable command");
        return APIERR_NEEDSUNDOSCOPE;
    }
    if (element == nullptr || !IsKnownType(element->header.typeID))
        return APIERR_BADPARS;
    // The box is judged only when the element has a body; otherwise its values are ignored and a
    // default box is stored below.
    if (element->geometry.hasBody && !IsUsableBox(element->geometry.box))
        return APIERR_BADPARS;
    // Stays empty for types without a polygon, which is how the code below tells the two kinds
    // apart.
    std::vector<API_Coord> outline;
    if (Emulator::HasPolygon(element->header.typeID)) {
        if (GSErrCode err = ReadPolygon(*element, memo, &outline))
            return err;
    }

    Emulator::Element created;
    // The GUID is always new. Whatever the caller left in header.guid is ignored here and
    // overwritten at the end.
    created.guid = GSGuid2APIGuid(GS::Guid::Generate());
    created.type = element->header.typeID;
    created.typeName = Emulator::ElementTypeName(created.type);
    created.has3D = element->geometry.hasBody;
    created.box = element->geometry.hasBody ? element->geometry.box : API_Box3D();
    created.shownIn3D = true;
    if (!outline.empty()) {
        // A polygon element's plan is its polygon: the body spans the polygon's bounds.
        if (created.has3D) {
            // Only x and y are replaced; the height stays the caller's. An outline (0,0), (4,0),
            // (4,3) with a box whose z runs from 0 to 2.7 gives a body of 0 to 4, 0 to 3 and 0 to
            // 2.7, whatever x and y the box had.
            auto [left, right] = std::minmax_element(outline.begin(), outline.end(),
                                                     [](const API_Coord& a, const API_Coord& b) { return a.x < b.x; });
            auto [bottom, top] = std::minmax_element(outline.begin(), outline.end(),
                                                     [](const API_Coord& a, const API_Coord& b) { return a.y < b.y; });
            created.box.xMin = left->x;
            created.box.xMax = right->x;
            created.box.yMin = bottom->y;
            created.box.yMax = top->y;
        }
        // The move must come after the bounds are taken, since the iterators above point into
        // outline.
        created.polygon = std::move(outline);
    }
    host.model.GetProject().elements.push_back(created);
    // The running step collects the GUIDs created during the command; it joins the undo list only
    // if the command succeeds.
    host.undo.running->createdElements.push_back(created.guid);
    element->header.guid = created.guid;
    return NoError;
}

GSErrCode ACAPI_CallUndoableCommand(const GS::UniString& undoString, const std::function<GSErrCode()>& command)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_CallUndoableCommand", undoString.ToUtf8()))
        return err;
    // A nested command would put its own step in undo.running and clear the pointer on its way
    // out, leaving the rest of the outer command without a step.
    if (host.undo.running != nullptr) {
        host.calls.RecordMisuse("ACAPI_CallUndoableCommand", "called inside another undoable command");
        return APIERR_GENERAL;
    }
    // Calling an empty std::function throws std::bad_function_call, so it is refused before any
    // state is set up.
    if (!command)
        return APIERR_BADPARS;
    // What the command changes is undone when it fails: the project as it was is kept.
    const std::vector<Emulator::Element> before = host.model.GetProject().elements;
    // The step lives on this function's stack while undo.running points at it, so the pointer has
    // to be cleared on every way out, including an exception.
    Emulator::UndoStep step;
    step.title = undoString;
    host.undo.running = &step;
    GSErrCode result = APIERR_GENERAL;
    try {
        result = command();
    } catch (...) {
        // An exception is treated as a failure: the element list is put back, then the same
        // exception goes on to the caller.
        host.undo.running = nullptr;
        host.model.GetProject().elements = before;
        throw;
    }
    host.undo.running = nullptr;
    // Any result but NoError restores the saved element list and drops the step. The saved copy
    // covers the elements; the selection and the view settings are not part of it.
    if (result != NoError) {
        host.model.GetProject().elements = before;
        return result;
    }
    host.undo.steps.push_back(std::move(step));
    // The command has changed the project's database as far as the host knows, whatever it did.
    host.NotifyProjectChanged();
    return NoError;
}
