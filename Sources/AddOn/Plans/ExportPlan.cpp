// The plan upload's ending: the completions in the palette, on the main thread as the model
// upload's.
#include "Plans/ExportPlan.hpp"

#include "Palette/DornavelPalette.hpp"
#include "Palette/PageCallBacks.hpp"

void DornavelPalette::CompleteExportPlan(const GS::UniString& answer)
{
    StoreAndCallBack(&planExportResponse, answer, CompleteExportPlanCallBack);
}

void DornavelPalette::FailExportPlan()
{
    CallBack(FailExportPlanCallBack);
}
