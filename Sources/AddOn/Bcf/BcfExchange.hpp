// The BCF exchange of the add-on: BCF files read into the topics JSON, the topics JSON written as
// a BCF 3.0 file, and the current view as a BCF viewpoint. The narrow door the script functions
// use; everything behind it is in this folder. Main thread (the host's XML reader); none of it
// touches the palette or the host's view: the caller hands in what it knows of the view.
#pragma once

#include "Bcf/BcfCamera.hpp"
#include "Bcf/BcfJson.hpp"
#include "Bcf/BcfSettings.hpp"

#include "InputOutput.hpp"

// Reads a .bcf or .bcfzip file (BCF 3.0, 2.1, 2.0) into the topics JSON text. Snapshots go into
// the text as base64, or into `snapshots.folder` when `snapshots.inFolder`. False with a message
// in `error` for a file beyond the bounds or one that is no readable BCF archive (BcfReader.hpp).
bool ReadBcfFile(const IO::Location& file, const BcfLimits& limits, const BcfHostView& view,
                 const BcfSnapshotPlace& snapshots, GS::UniString* topicsJson, GS::UniString* error);

// Writes the topics JSON text (the shape ReadBcfFile answers) as a BCF 3.0 file, replacing the
// file whole. False with a message when the text cannot be read as topics or written as BCF 3.0
// (BcfWriter.hpp), or the file cannot be written.
bool WriteBcfFile(const GS::UniString& topicsJson, const BcfLimits& limits, const BcfHostView& view,
                  const IO::Location& file, GS::UniString* error);

// The current view as a BCF viewpoint: from the viewpoint text "AddViewpoint" answers and the
// snapshot picture (an empty location: none), its visualization-info text (a .bcfv file) and its
// viewpoint object for the topics JSON (with the snapshot as base64).
bool VisualizationInfoFromCurrentView(const GS::UniString& viewpointJson, const IO::Location& snapshot,
                                      const BcfLimits& limits, const BcfHostView& view,
                                      GS::UniString* visualizationInfo, GS::UniString* viewpointObject,
                                      GS::UniString* error);
