// The page's BCF functions: a BCF file chosen by the user read into the topics JSON, topics
// written to a BCF file the user chooses, the current 3D view as a BCF viewpoint, and a BCF
// viewpoint restored in the 3D view. Each answers a JSON text; a failure is an object with an
// "error" member saying why (and "cancelled": true when the user closed the file dialog), and then
// nothing in the host has changed. Main thread, in the page's call.
#pragma once

#include "GSRoot.hpp"

// The host's file-open dialog, filtered to .bcf and .bcfzip files; the topics JSON of the chosen
// file, its snapshots as base64 "data".
GS::UniString OpenBcfFile();

// The topics JSON (the shape OpenBcfFile answers) written as a BCF 3.0 file that the user names in
// the host's save dialog (".bcf" is added to a name without a BCF extension); {"path"}. The topics
// are checked first: topics that cannot be written bring no dialog.
GS::UniString SaveBcfFile(const GS::UniString& topicsJson);

// The current 3D view as a BCF viewpoint: {"visualizationInfo" (the .bcfv text), "viewpoint" (its
// object for the topics JSON, the snapshot as base64 "data"), "snapshotPath"}. The 3D window must
// be in front: its snapshot is saved as a PNG picture in the host's temporary folder.
GS::UniString GetBcfViewpoint();

// Restores a BCF viewpoint, given as a visualization-info text (XML) or as a viewpoint object of
// the topics JSON (JSON text), as "SelectViewpoint" restores its object, with BCF's default
// visibility, colours and view setup hints; {"restored": true, "notFound": [IFC GlobalIds of
// components that are no element of the model]}.
GS::UniString SelectBcfViewpoint(const GS::UniString& viewpointText);
