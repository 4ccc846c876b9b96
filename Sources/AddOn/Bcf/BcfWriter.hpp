// Writing the BCF model as a BCF 3.0 archive: bcf.version, extensions.xml, project.bcfp when the
// archive has a project, and one folder per topic (named by its GUID) with markup.bcf, a
// GUID.bcfv per viewpoint and its snapshot as GUID.png or GUID.jpg, beside the files kept.
#pragma once

#include "Bcf/BcfRecords.hpp"
#include "Bcf/BcfSettings.hpp"

#include <string>

// False with a message when a value cannot be written as BCF 3.0 requires it: a GUID that is not
// one, a missing title, creation date or author of a topic, a missing date or author of a
// comment, a date that is not an XML date and time, an IFC GlobalId that is not 22 characters of
// its alphabet, a colour that is not RRGGBB or AARRGGBB, a camera whose numbers cannot be, a
// kept file whose name leaves its folder or takes a name the writer gives, a character XML
// cannot carry, or an archive beyond the size bounds the reader would refuse. A missing topic
// type or status is written as BcfMissingTopicType or BcfMissingTopicStatus; a camera without an
// aspect ratio (BCF 2.x) is written with the ratio 1, as which the reader takes it. The kept
// elements and attributes go back where they were read; the BCF 3.0 schemas do not know those
// that are no BCF 3.0 elements, so a topic that brought such from another version is written
// with them, as read.
bool WriteBcfArchive(const BcfArchive& archive, const BcfLimits& limits, std::string* bytes, GS::UniString* error);

// The visualization-info text (a .bcfv file) of one viewpoint; false with a message as above.
bool WriteVisualizationInfo(const BcfViewpoint& viewpoint, std::string* xml, GS::UniString* error);

// The markup text (markup.bcf) of one topic, its viewpoints named as WriteBcfArchive names them.
bool WriteMarkup(const BcfTopic& topic, std::string* xml, GS::UniString* error);
