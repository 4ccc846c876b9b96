// The page's viewpoint object read into the viewpoint record. Main thread, inside the page's call.
#pragma once

#include "DG.hpp"
#include "Viewpoints/ViewpointRecords.hpp"

// Reads the page's viewpoint object into `viewpoint`; false for a null argument or a member that
// is null or of the wrong scalar type. Structural faults raise the framework's exceptions.
bool GetViewpointFromJSObject(const GS::Ref<DG::JSBase, GS::Counter>& object, ACViewpoint* viewpoint);
GS::Array<ACSection> GetSectionsFromJSVariable(const GS::Ref<DG::JSBase, GS::Counter>& value);
ACSection GetSectionFromJSVariable(const GS::Ref<DG::JSBase, GS::Counter>& value);
