// The three BCF operations, each a read, a conversion and a write.
#include "Bcf/BcfExchange.hpp"

#include "Bcf/BcfFiles.hpp"
#include "Bcf/BcfReader.hpp"
#include "Bcf/BcfWriter.hpp"

// Chains the conversions between BCF files, the topics JSON and the current view, with a
// BcfArchive or a BcfViewpoint as the form in the middle. One side of that form deals with bytes
// and XML, the other with JSON. Each step runs only when the one before it succeeded, and the
// first failure ends the operation with false and its message in `error`.
bool ReadBcfFile(const IO::Location& file, const BcfLimits& limits, const BcfHostView& view,
                 const BcfSnapshotPlace& snapshots, GS::UniString* topicsJson, GS::UniString* error)
{
    std::string bytes;
    std::string failure;
    if (!ReadWholeFile(file, limits.maxArchiveBytes, &bytes, &failure)) {
        *error = GS::UniString(failure);
        return false;
    }
    BcfArchive archive;
    if (!ReadBcfArchive(bytes, limits, &archive, error))
        return false;
    return TopicsJsonFromArchive(archive, view, snapshots, topicsJson, error);
}

bool WriteBcfFile(const GS::UniString& topicsJson, const BcfLimits& limits, const BcfHostView& view,
                  const IO::Location& file, GS::UniString* error)
{
    BcfArchive archive;
    if (!ArchiveFromTopicsJson(topicsJson, view, limits, &archive, error))
        return false;
    std::string bytes;
    if (!WriteBcfArchive(archive, limits, &bytes, error))
        return false;
    // The archive is complete in memory before the file is touched, so topics that fail to convert
    // leave an existing file as it was.
    if (!WriteWholeFile(file, bytes)) {
        *error = "cannot write the file " + file.ToDisplayText();
        return false;
    }
    return true;
}

bool VisualizationInfoFromCurrentView(const GS::UniString& viewpointJson, const IO::Location& snapshot,
                                      const BcfLimits& limits, const BcfHostView& view,
                                      GS::UniString* visualizationInfo, GS::UniString* viewpointObject,
                                      GS::UniString* error)
{
    std::string picture;
    // An empty location leaves `picture` empty, which ViewpointFromCurrentView takes as no
    // snapshot and not as a broken picture.
    if (!snapshot.IsEmpty()) {
        std::string failure;
        if (!ReadWholeFile(snapshot, limits.maxEntryBytes, &picture, &failure)) {
            *error = GS::UniString(failure);
            return false;
        }
    }
    BcfViewpoint viewpoint;
    if (!ViewpointFromCurrentView(viewpointJson, picture, view, &viewpoint, error))
        return false;
    std::string xml;
    if (!WriteVisualizationInfo(viewpoint, &xml, error))
        return false;
    // The depth 16 is that of JsonDepth in BcfJson.cpp: a deeper viewpoint object needs both
    // raised.
    if (JSON::JDOMStringWriter(false, 16).Write(ViewpointObject(viewpoint, view), viewpointObject) != NoError) {
        *error = "the viewpoint cannot be written as JSON";
        return false;
    }
    *visualizationInfo = GS::UniString(xml);
    return true;
}
