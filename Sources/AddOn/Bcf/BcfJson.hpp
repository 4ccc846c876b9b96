// The topics JSON: the BCF model as the page reads and writes it, and the viewpoint object in it,
// which has the shape of the page's viewpoint object that "SelectViewpoint" reads.
//
// A viewpoint object holds "cameraType" (0 perspective, 1 orthogonal), "location", "direction",
// "up" and "cameraFactor" (the host's view cone, or the parallel zoom; BcfCamera.hpp), with BCF's
// own "fieldOfView" or "viewToWorldScale" and "aspectRatio" beside them; "visibility",
// "selectedGlobalIds", "visbilityExceptionGlobalIds" (IFC GlobalId texts) and "sections" (each
// "location" and "normal", the normal being BCF's direction: the side it points to is hidden);
// and what else BCF gives: "guid", "index", "componentDetails", "viewSetupHints", "coloring",
// "lines", "bitmaps", "snapshot", "kept". Reading it back, BCF's own camera value wins where it
// is present; without it (a viewpoint of the current view) it is made from "cameraFactor".
// Main thread: kept XML from the page is parsed by the host's DOM reader before it is trusted.
#pragma once

#include "Bcf/BcfCamera.hpp"
#include "Bcf/BcfRecords.hpp"
#include "Bcf/BcfSettings.hpp"

#include "InputOutput.hpp"
#include "JSON.hpp"

// Where snapshots go in the JSON: as base64 "data", or written as files GUID.png / GUID.jpg into
// a folder and named by "path".
struct BcfSnapshotPlace {
    bool inFolder = false;
    IO::Location folder;
};

// The topics JSON text of the archive. False when a snapshot file cannot be written.
bool TopicsJsonFromArchive(const BcfArchive& archive, const BcfHostView& view, const BcfSnapshotPlace& snapshots,
                           GS::UniString* json, GS::UniString* error);
// The archive of a topics JSON text (the reader's shape). False with a message naming the member
// when the text is not JSON, a member is of the wrong kind, a required one is missing, or a
// snapshot cannot be had (not base64, a file that cannot be read or is too large).
bool ArchiveFromTopicsJson(const GS::UniString& json, const BcfHostView& view, const BcfLimits& limits,
                           BcfArchive* archive, GS::UniString* error);

// One viewpoint as its object; its snapshot as base64 data.
JSON::ValueRef ViewpointObject(const BcfViewpoint& viewpoint, const BcfHostView& view);

// One viewpoint object of the topics JSON (the shape TopicsJsonFromArchive gives it), as a JSON
// text. False with a message naming the member when the text is not JSON or a member is of the
// wrong kind. A viewpoint object without "cameraType" has no camera; one without "guid" none.
bool ViewpointFromObjectText(const GS::UniString& json, const BcfHostView& view, const BcfLimits& limits,
                             BcfViewpoint* viewpoint, GS::UniString* error);

// The viewpoint of the current view from the viewpoint text "AddViewpoint" answers (component
// objects and a visibility of 1 or 0, without a GUID: one is made), with the snapshot's bytes
// (none: empty). The parallel camera the capture writes carries no zoom ("cameraFactor" 0); its
// view-to-world scale comes from the window's scale in `view`.
bool ViewpointFromCurrentView(const GS::UniString& viewpointJson, const std::string& snapshot, const BcfHostView& view,
                              BcfViewpoint* viewpoint, GS::UniString* error);

std::string EncodeBase64(const std::string& bytes);
// False for text that is no padded standard base64.
bool DecodeBase64(const GS::UniString& text, std::string* bytes);
