// The restore of a viewpoint with what viewpoints of other tools (BCF) carry beyond the page's
// record: a default visibility that hides the whole model, no section planes meaning no cut,
// element colours, the model view options, a viewpoint without a camera. Main thread.
#pragma once

#include "Palette/DornavelPalette.hpp"
#include "Viewpoints/ViewpointRecords.hpp"

#include <optional>

struct ViewpointRestoreOptions {
    // The host's camera stays as it is: the viewpoint has none.
    bool keepCamera = false;
    // A visibility of false whose exceptions name no element of the model shows nothing, as the
    // viewpoint says, rather than the whole model.
    bool hideAllWithoutExceptions = false;
    // A viewpoint without sections switches the cutting planes off rather than leaving them.
    bool planesOffWithoutSections = false;
    // Exactly these elements highlighted in these colours ('HLEL'; an empty table ends the
    // highlight); none: the highlight stays as it is.
    std::optional<GS::HashTable<API_Guid, API_RGBAColor>> highlight;
    // The model view options set whole; none: they stay.
    std::optional<API_ModelViewOptions> modelViewOptions;
};

// SelectViewpoint's restore with the options; the default options are SelectViewpoint's own.
// False when the host refused to show the whole model ('SA3D'): the restore then stopped after
// the camera, as SelectViewpoint does. The highlight and the options are set before the 3D
// window comes to the front; what the host answers them is not looked at.
bool RestoreViewpoint(const DornavelPalette::ACViewpoint& viewpoint, const ViewpointRestoreOptions& options);
