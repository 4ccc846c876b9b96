// Elements and the selection: lists, filters, headers, memos, 3D information, IFC identifiers.
#include "Api/Dispatch.hpp"

#include "ACAPinc.hpp"

#include <algorithm>
#include <unordered_set>

using Emulator::Host;

namespace {

// API_ZombieElemID works as a wildcard here: a request with it matches elements of every type.
bool Matches(const Emulator::Element& element, API_ElemTypeID typeID)
{
    return typeID == API_ZombieElemID || element.type == typeID;
}

// APIFilt_In3D is the one bit that affects the result. With other bits alone the mask test gives 0
// and the element passes.
bool PassesFilter(const Emulator::Element& element, GSFlags filterBits)
{
    return (filterBits & APIFilt_In3D) == 0 || element.shownIn3D;
}

API_NeigID NeigOf(const Emulator::Element& element)
{
    return element.type == API_WallID ? APINeig_Wall : APINeig_None;
}

// header->guid is the key and must be set by the caller; the other fields are output. For an
// unknown GUID the header is left untouched. ACAPI_Element_Get and ACAPI_Element_GetHeader both
// rely on this.
GSErrCode FillHeader(Host& host, API_Elem_Head* header)
{
    const Emulator::Element* element = host.model.FindElement(header->guid);
    if (element == nullptr)
        return APIERR_BADID;
    header->typeID = element->type;
    header->floorInd = 0;
    // Of what a memo holds the emulated host keeps polygons only.
    header->hasMemo = !Emulator::PolygonOf(*element).empty();
    return NoError;
}

// A new host memory handle of `count` records of T, or null.
template <typename T>
T** NewHandle(std::size_t count)
{
    // ALLOCATE_CLEAR zeroes the block, so slots the caller does not fill, such as index 0 of a
    // coordinate list, read as zero.
    return reinterpret_cast<T**>(BMAllocateHandle(Int32(sizeof(T) * count), ALLOCATE_CLEAR, 0));
}

// The first GUIDs and their count: the log keeps no more of a long list, unless it keeps everything.
std::string NeigsText(const GS::Array<API_Neig>& neigs)
{
    // Six GUIDs are logged as the first four followed by ", ... (6 in all)"; four or fewer are
    // logged whole.
    constexpr UIndex Shown = 4;
    const bool whole = Host::Get().calls.KeepsEverything();
    std::string text;
    for (UIndex i = 0; i < neigs.GetSize() && (whole || i < Shown); ++i)
        text += (text.empty() ? "" : ", ") + Emulator::GuidText(neigs[i].guid);
    if (!whole && neigs.GetSize() > Shown)
        text += ", ... (" + std::to_string(neigs.GetSize()) + " in all)";
    return text;
}

}  // namespace

// variationID and renovationFilterGuid go into the log but do not narrow the list; type and filter
// bits decide.
GSErrCode ACAPI_Element_GetElemList(API_ElemTypeID typeID, GS::Array<API_Guid>* elemList, GSFlags filterBits,
                                    API_ElemVariationID variationID, const API_Guid& renovationFilterGuid)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_Element_GetElemList",
                                   std::to_string(int(typeID)) + ", " + std::to_string(filterBits) + ", " +
                                       std::to_string(variationID) + ", " + Emulator::GuidText(renovationFilterGuid)))
        return err;
    if (elemList == nullptr)
        return APIERR_BADPARS;
    // The list is emptied before filling, so results never add up over repeated calls. When an
    // earlier check returns an error, the caller's old content is still there.
    elemList->Clear();
    // Read through the const project: reading leaves the lookups' indexes standing.
    const Emulator::Project& project = host.model.GetProject();
    for (const Emulator::Element& element : project.elements) {
        if (Matches(element, typeID) && PassesFilter(element, filterBits))
            elemList->Push(element.guid);
    }
    return NoError;
}

// With a bool result, a call turned away by Enter, an unknown GUID and an element that fails the
// filter all look the same to the caller: false.
bool ACAPI_Element_Filter(const API_Guid& guid, GSFlags filterBits, API_ElemVariationID /*variationID*/,
                          const API_Guid& /*renovationFilterGuid*/)
{
    Host& host = Host::Get();
    if (host.Enter("ACAPI_Element_Filter", Emulator::GuidText(guid) + ", " + std::to_string(filterBits)) != NoError)
        return false;
    const Emulator::Element* element = host.model.FindElement(guid);
    return element != nullptr && PassesFilter(*element, filterBits);
}

// The mask is logged but does not limit what is filled in: header, geometry and polygon counts are
// written whatever it says.
GSErrCode ACAPI_Element_Get(API_Element* element, UInt32 mask)
{
    Host& host = Host::Get();
    if (GSErrCode err =
            host.Enter("ACAPI_Element_Get", (element == nullptr ? "null" : Emulator::GuidText(element->header.guid)) +
                                                ", " + std::to_string(mask)))
        return err;
    if (element == nullptr)
        return APIERR_BADPARS;
    // This also proves that the GUID exists, which is why the lookup below uses its result without
    // a null check.
    if (GSErrCode err = FillHeader(host, &element->header))
        return err;
    // The const lookup: reading an element must not count as changing the list, or every read
    // would index the whole project again.
    const Emulator::Element* found = host.model.FindElement(element->header.guid);
    element->geometry.hasBody = found->has3D;
    // An element without a body gets a default box, so values left in the caller's record cannot
    // pass for its bounds.
    element->geometry.box = found->has3D ? found->box : API_Box3D();
    element->poly = API_Polygon();
    // The stored outline has no closing repeat, so the count handed out is one higher: 3 stored
    // points give nCoords 4, with one ring and no arcs. These are the counts ACAPI_Element_Create
    // expects.
    const std::size_t points = Emulator::PolygonOf(*found).size();
    if (points > 0)
        element->poly = API_Polygon{Int32(points + 1), 1, 0};
    return NoError;
}

// The memo is reset without releasing what it held, so a caller who reuses one must dispose of it
// first. The handles returned here belong to the caller, who frees them with
// ACAPI_DisposeElemMemo.
GSErrCode ACAPI_Element_GetMemo(const API_Guid& guid, API_ElementMemo* memo, UInt64 mask)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_Element_GetMemo", Emulator::GuidText(guid) + ", " + std::to_string(mask)))
        return err;
    if (memo == nullptr)
        return APIERR_BADPARS;
    *memo = API_ElementMemo();
    const Emulator::Element* element = host.model.FindElement(guid);
    if (element == nullptr)
        return APIERR_BADID;
    const std::vector<API_Coord> outline = Emulator::PolygonOf(*element);
    // Not asking for the polygon, or an element that has none, is no error: the memo comes back
    // empty, so callers must test coords before using it.
    if ((mask & APIMemoMask_Polygon) == 0 || outline.empty())
        return NoError;
    // As the host hands polygons out: from index 1, the first point repeated at the end.
    const std::size_t nCoords = outline.size() + 1;
    // One record more than nCoords, because index 0 stays unused. A triangle has 3 stored points
    // and nCoords 4, and gets 5 records: a zeroed one, its 3 corners and the first corner again.
    memo->coords = NewHandle<API_Coord>(nCoords + 1);
    memo->pends = NewHandle<Int32>(2);
    // One allocation may have succeeded while the other failed; disposing of the memo frees
    // whichever exists and resets both pointers.
    if (memo->coords == nullptr || memo->pends == nullptr) {
        ACAPI_DisposeElemMemo(memo);
        return APIERR_MEMFULL;
    }
    std::copy(outline.begin(), outline.end(), *memo->coords + 1);
    (*memo->coords)[nCoords] = outline.front();
    (*memo->pends)[0] = 0;
    (*memo->pends)[1] = Int32(nCoords);
    return NoError;
}

GSErrCode ACAPI_DisposeElemMemo(API_ElementMemo* memo)
{
    if (GSErrCode err = Host::Get().Enter("ACAPI_DisposeElemMemo"))
        return err;
    if (memo == nullptr)
        return APIERR_BADPARS;
    // The loop variable is a copy, so killing a handle through it leaves the memo's own pointers
    // as they were. The reset after the loop clears them, and a second call on the same memo then
    // finds nulls and frees nothing.
    for (GSHandle handle : {reinterpret_cast<GSHandle>(memo->coords), reinterpret_cast<GSHandle>(memo->pends)}) {
        if (handle != nullptr)
            BMKillHandle(&handle);
    }
    *memo = API_ElementMemo();
    return NoError;
}

// The mask is only logged; the header is always filled as a whole by FillHeader.
GSErrCode ACAPI_Element_GetHeader(API_Elem_Head* header, UInt32 mask)
{
    Host& host = Host::Get();
    if (GSErrCode err =
            host.Enter("ACAPI_Element_GetHeader",
                       (header == nullptr ? "null" : Emulator::GuidText(header->guid)) + ", " + std::to_string(mask)))
        return err;
    if (header == nullptr)
        return APIERR_BADPARS;
    return FillHeader(host, header);
}

// Only header.guid is read, so a header with nothing else filled in is enough.
GSErrCode ACAPI_Element_Get3DInfo(const API_Elem_Head& header, API_ElemInfo3D* info3D)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_Element_Get3DInfo", Emulator::GuidText(header.guid)))
        return err;
    if (info3D == nullptr)
        return APIERR_BADPARS;
    const Emulator::Element* element = host.model.FindElement(header.guid);
    if (element == nullptr)
        return APIERR_BADID;
    // Kept apart from APIERR_BADID so the caller can tell an existing element without a body from
    // an unknown one. In both cases info3D is not written.
    if (!element->has3D)
        return APIERR_NO3D;
    info3D->bounds = element->box;
    return NoError;
}

GSErrCode ACAPI_Element_Select(const GS::Array<API_Neig>& selNeigs, bool add)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_Element_Select", NeigsText(selNeigs) + (add ? "; add" : "; remove")))
        return err;
    // Through the add-on interface the selection-change notification does not fire. One pass over
    // the selection and one over the request: a large selection changes in linear time.
    std::vector<API_Guid> selection = host.model.GetSelection();
    // A set beside the vector: the set answers membership quickly, the vector keeps the order of
    // selection.
    std::unordered_set<API_Guid> selected(selection.begin(), selection.end());
    if (add) {
        // Unknown GUIDs are skipped without an error. insert reports false for one already
        // present, so with A selected, adding A, B, B gives A, B.
        for (const API_Neig& neig : selNeigs) {
            if (host.model.FindElement(neig.guid) != nullptr && selected.insert(neig.guid).second)
                selection.push_back(neig.guid);
        }
    } else {
        // Gathering the GUIDs first lets one pass remove them all. GUIDs that are not selected are
        // ignored, and the remaining ones keep their order: removing B and D from A, B, C leaves
        // A, C.
        std::unordered_set<API_Guid> removed;
        for (const API_Neig& neig : selNeigs) {
            if (selected.count(neig.guid) != 0)
                removed.insert(neig.guid);
        }
        selection.erase(std::remove_if(selection.begin(), selection.end(),
                                       [&removed](const API_Guid& guid) { return removed.count(guid) != 0; }),
                        selection.end());
    }
    host.model.SetSelection(std::move(selection));
    return NoError;
}

GSErrCode ACAPI_Element_DeselectAll()
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_Element_DeselectAll"))
        return err;
    host.model.SetSelection({});
    return NoError;
}

GSErrCode ACAPI_Element_GetIFCIdentifier(const API_Guid& elementGuid, API_Guid& archicadIFCID, API_Guid& externalIFCID)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_Element_GetIFCIdentifier", Emulator::GuidText(elementGuid)))
        return err;
    const Emulator::Element* element = host.model.FindElement(elementGuid);
    if (element == nullptr)
        return APIERR_BADID;
    // The element's own GUID serves as its Archicad IFC identifier; the external one is stored
    // separately. Neither output is written when the element is unknown.
    archicadIFCID = element->guid;
    externalIFCID = element->externalIfcId;
    return NoError;
}

GSErrCode ACAPI_Element_GetElemListByIFCIdentifier(API_ElemTypeID typeID, const API_Guid& ifcId,
                                                   GS::Array<API_Guid>* elemList)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_Element_GetElemListByIFCIdentifier",
                                   std::to_string(int(typeID)) + ", " + Emulator::GuidText(ifcId)))
        return err;
    if (elemList == nullptr)
        return APIERR_BADPARS;
    // Cleared before the null identifier is tested, so that case yields an empty list with NoError
    // and never reaches the lookup.
    elemList->Clear();
    if (ifcId == APINULLGuid)
        return NoError;
    const Emulator::Project& project = host.model.GetProject();
    // The lookup returns positions in project.elements, not GUIDs, so the element list must not
    // change between the lookup and the reads in this loop.
    for (std::size_t position : host.model.FindByIfcIdentifier(ifcId)) {
        const Emulator::Element& element = project.elements[position];
        if (Matches(element, typeID))
            elemList->Push(element.guid);
    }
    return NoError;
}

// onlyEditable, ignorePartialSelection and relativePosToMarquee are logged but do not change the
// answer.
GSErrCode ACAPI_Selection_Get(API_SelectionInfo* selectionInfo, GS::Array<API_Neig>* selNeigs, bool onlyEditable,
                              bool ignorePartialSelection, Int32 relativePosToMarquee)
{
    Host& host = Host::Get();
    if (GSErrCode err = host.Enter("ACAPI_Selection_Get", std::string(onlyEditable ? "editable" : "all") + ", " +
                                                              (ignorePartialSelection ? "whole" : "partial") + ", " +
                                                              std::to_string(relativePosToMarquee)))
        return err;
    if (selectionInfo == nullptr)
        return APIERR_BADPARS;
    GS::Array<API_Neig> neigs;
    for (const API_Guid& guid : host.model.GetSelection()) {
        const Emulator::Element* element = host.model.FindElement(guid);
        // The selection can hold a GUID whose element is gone, for example one created and
        // selected inside a command that then failed. It is skipped, so the count below covers
        // existing elements only.
        if (element == nullptr)
            continue;
        API_Neig neig;
        neig.neigID = NeigOf(*element);
        neig.guid = guid;
        neigs.Push(neig);
    }
    *selectionInfo = API_SelectionInfo();
    // The type and the count have to be taken before neigs is moved out to the caller below.
    selectionInfo->typeID = neigs.IsEmpty() ? API_SelEmpty : API_SelElems;
    selectionInfo->sel_nElem = Int32(neigs.GetSize());
    // The host always hands out a marquee coordinate block; the caller releases it.
    selectionInfo->marquee.coords =
        reinterpret_cast<API_Coord**>(BMAllocateHandle(Int32(sizeof(API_Coord)), ALLOCATE_CLEAR, 0));
    // The block has room for one record, but the count says that no marquee points are in it.
    selectionInfo->marquee.nCoords = 0;
    // selNeigs may be null when the caller wants just the summary and the count.
    if (selNeigs != nullptr)
        *selNeigs = std::move(neigs);
    return NoError;
}
