// Module commands: the parameter lists the host holds for them (the goodies 'ICLP' ... 'FCLP'),
// the IFC export translators ('GIET'), and the add-ons whose commands ACAPI_Command_Call reaches
// (the IFC add-on, the DWG translator): one row per add-on in HostAddOns() (ModuleCommands.cpp).
#pragma once

#include "Api/Dispatch.hpp"

namespace Emulator {

// Goodies handlers (rows of ACAPI_Goodies's table).
GSErrCode InitParameterList(Host& host, void* par1, void* par2, void* par3);
GSErrCode AddParameter(Host& host, void* par1, void* par2, void* par3);
GSErrCode GetParameter(Host& host, void* par1, void* par2, void* par3);
GSErrCode ChangeParameter(Host& host, void* par1, void* par2, void* par3);
GSErrCode CountParameters(Host& host, void* par1, void* par2, void* par3);
GSErrCode FreeParameterList(Host& host, void* par1, void* par2, void* par3);
std::string ParameterText(const void* par1, const void* par2);
GSErrCode GetIfcExportTranslators(Host& host, void* par1, void* par2, void* par3);

// One command of an add-on: runs on the host with the caller's parameter list (null when none
// was given) and result block.
using ModuleCommandProc = GSErrCode(Host& host, ParameterList* parameters, GSPtr resultData);

// The IFC add-on's commands by code ('HAPR', 'CLPR', 'CRPR', 'AEPM'), all of version 1.
const std::map<GSType, ModuleCommandProc*>& IfcAddOnCommands();
// The DWG translator's commands by code ('GDCO', 'SAV2'), both of version 1
// (Api/DwgTranslatorCommands.cpp).
const std::map<GSType, ModuleCommandProc*>& DwgTranslatorCommands();

}  // namespace Emulator
