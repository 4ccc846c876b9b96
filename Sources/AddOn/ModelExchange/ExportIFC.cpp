// The IFC model upload's ending: the completions in the palette, which run on the main thread,
// handed over by the job's thread only while the palette the job was started for exists.
#include "ModelExchange/ExportIFC.hpp"

#include "Palette/DornavelPalette.hpp"
#include "Palette/PageCallBacks.hpp"

void DornavelPalette::CompleteExportModel(const GS::UniString& answer)
{
    StoreAndCallBack(&ifcExportResponse, answer, CompleteExportModelCallBack);
}

void DornavelPalette::FailExportModel()
{
    CallBack(FailExportModelCallBack);
}
