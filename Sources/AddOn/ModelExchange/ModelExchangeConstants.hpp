// The fixed names of the model exchange: the mapping file's elements and attributes, the file
// dialog's file type, the IFC add-on's module and commands, and the export's host codes.
#pragma once

#include "APIdefs.hpp"

// ---- the mapping file (names compared exactly)
constexpr const char16_t* MappingRootElement = u"SchemeItemList";
constexpr const char16_t* SchemePropertyElement = u"SchemeProperty";
constexpr const char16_t* IfcEntityTypeAttribute = u"IFCEntityType";
constexpr const char16_t* PropertySetNameAttribute = u"PropertySetName";
constexpr const char16_t* ACPropertyValueElement = u"ACPropertyValue";
constexpr const char16_t* GroupNameAttribute = u"PropertyDefinitionGroupName";
constexpr const char16_t* PropertyNameAttribute = u"PropertyDefinitionName";
constexpr const char16_t* PropertyDefElement = u"PropertyDef";
constexpr const char16_t* NameElement = u"Name";
constexpr const char16_t* PropertyTypeElement = u"PropertyType";
constexpr const char16_t* DataTypeElement = u"DataType";
constexpr const char16_t* DataTypeAttribute = u"type";
// Children of "PropertyType" whose names hold this are property kinds.
constexpr const char16_t* PropertyKindMarker = u"TypeProperty";

// The property kinds, in the order their names are compared, with the host's codes.
struct PropertyKindName {
    const char16_t* name;
    API_IFCPropertyType code;
};
constexpr PropertyKindName PropertyKindNames[] = {
    {u"TypePropertySingleValue", API_IFCPropertySingleValueType},
    {u"TypePropertyEnumeratedValue", API_IFCPropertyEnumeratedValueType},
    {u"TypePropertyBoundedValue", API_IFCPropertyBoundedValueType},
    {u"TypePropertyListValue", API_IFCPropertyListValueType},
    {u"TypePropertyTableValue", API_IFCPropertyTableValueType},
};

// ---- the file dialog of the mapping file
constexpr const char* MapFileManagerName = "MapFileManager";
constexpr const char* MapFileExtension = "xml";
constexpr const char* MapFileFilterText = "Property Mapping File";

// ---- the host's IFC add-on and its export preset
constexpr UInt32 IfcAddOnDeveloperId = 1198731108;
constexpr UInt32 IfcAddOnLocalId = 138575850;
constexpr Int32 IfcCommandVersion = 1;
constexpr bool IfcCommandsSilent = true;
constexpr GSType HasPresetCommand = FourCC("HAPR");
constexpr GSType ClearPresetCommand = FourCC("CLPR");
constexpr GSType CreatePresetCommand = FourCC("CRPR");
constexpr GSType AddExportPropertyMappingsCommand = FourCC("AEPM");
constexpr const char* PresetType = "PropertyMappingExportPreset";
constexpr const char* PresetName = "Dornavel Ifc Property Mapping Export Preset Name";
constexpr const char* MappingKind = "Property";

// ---- the property-name dialog (Resources/Dornavel.rsrc)
constexpr GSResID PropertyNameDialogId = 32510;
constexpr Int16 PropertyNameOkButtonItem = 1;
constexpr Int16 PropertyNameCancelButtonItem = 2;
constexpr Int16 PropertyNameTextItem = 3;
constexpr const char* PropertyNameExistsMessage = "The property name exists.";
constexpr const char* PropertyNameExistsButton = "Ok";

// ---- IFC files
constexpr const char* IfcFileExtension = ".ifc";
constexpr GSFlags ShownIn3DFilter = APIFilt_In3D;
constexpr const char* UntitledProjectName = "Untitled";
// The step title of every element carried into the last imported model.
constexpr const char* CreateElementUndoTitle = "Create Element";
constexpr const char* ModelLoadingMessage =
    "Model is downloaded. Now Archicad is going to load the model. It will take several minutes.";
constexpr const char* ModelLoadingMessageGerman = "Modell wird heruntergeladen. Jetzt l\xC3\xA4"
                                                  "dt Archicad das Modell. Es dauert einige Minuten.";
// The alert after a merge that names the carried elements the host refused to create: this
// heading, then one line per element (its ID text and IFC GUID), at most so many lines, then
// how many more there are.
constexpr const char* RefusedElementsMessage =
    "These elements of the earlier models could not be carried into the model:";
constexpr const char* RefusedElementsMessageGerman =
    "Diese Elemente der fr\xC3\xBCheren Modelle konnten nicht in das Modell \xC3\xBC"
    "bernommen werden:";
constexpr UIndex MostRefusedElementsNamed = 20;
// The alert when no model of a download run arrived, and the one after a merge that names the
// models that were not imported: this heading, then one line per model (its file name, ": ", the
// reason), at most so many lines, then how many more there are.
constexpr const char* NoModelDownloadedMessage = "None of the models could be downloaded:";
constexpr const char* NoModelDownloadedMessageGerman = "Keines der Modelle konnte heruntergeladen werden:";
constexpr const char* ModelsNotImportedMessage = "These models could not be imported:";
constexpr const char* ModelsNotImportedMessageGerman = "Diese Modelle konnten nicht importiert werden:";
constexpr UIndex MostModelsNamed = 20;
// Why a model was not imported, in English and German.
struct ImportFailureText {
    const char* english;
    const char* german;
};
constexpr ImportFailureText NotFoundText = {"not found on the service", "auf dem Dienst nicht gefunden"};
// Followed by the status and ")".
constexpr ImportFailureText RefusedText = {"refused by the service (HTTP status ",
                                           "vom Dienst abgelehnt (HTTP-Status "};
constexpr ImportFailureText ConnectionFailedText = {"the connection to the service failed",
                                                    "die Verbindung zum Dienst ist fehlgeschlagen"};
constexpr ImportFailureText CertificateNotTrustedText = {"the service's certificate is not trusted",
                                                         "dem Zertifikat des Dienstes wird nicht vertraut"};
constexpr ImportFailureText TooLargeText = {"larger than a download may be", "gr\xC3\xB6\xC3\x9F"
                                                                             "er, als ein Download sein darf"};
constexpr ImportFailureText NotStoredText = {"it could not be stored in the resource folder",
                                             "es konnte nicht im Ressourcenordner gespeichert werden"};
constexpr ImportFailureText NotSentText = {"the download could not be started",
                                           "der Download konnte nicht gestartet werden"};
constexpr ImportFailureText NotDownloadedText = {"it was not downloaded", "es wurde nicht heruntergeladen"};
constexpr ImportFailureText NotReadableText = {"not an IFC file that Archicad can open",
                                               "keine IFC-Datei, die Archicad \xC3\xB6"
                                               "ffnen kann"};
constexpr const char* RefusedElementsMoreBefore = "... and ";
constexpr const char* RefusedElementsMoreBeforeGerman = "... und ";
constexpr const char* RefusedElementsMoreAfter = " more";
constexpr const char* RefusedElementsMoreAfterGerman = " weitere";
