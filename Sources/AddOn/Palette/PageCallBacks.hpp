// The fixed texts the add-on executes in the page: a global function name and empty parentheses,
// never an argument. Data that goes with a call-back waits in a palette field for the page. (The
// transfers' progress reports, which the page may listen to, are ProgressHandOver.hpp's.)
#pragma once

constexpr const char* UpdateSelectedElementsCallBack = "UpdateSelectedElements()";
constexpr const char* RequestFileNameCallBack = "RequestFileName()";
constexpr const char* CompleteExportModelCallBack = "CompleteExportModel()";
constexpr const char* FailExportModelCallBack = "FailExportModel()";
constexpr const char* CompleteExportPlanCallBack = "CompleteExportPlan()";
constexpr const char* FailExportPlanCallBack = "FailExportPlan()";
constexpr const char* InsertViewpointCallBack = "InsertViewpoint()";
constexpr const char* CompleteImportModelsCallBack = "CompleteImportModels()";
constexpr const char* CompleteExportPublishCallBack = "CompleteExportPublish()";
constexpr const char* FailedExportPublishCallBack = "FailedExportPublish()";
