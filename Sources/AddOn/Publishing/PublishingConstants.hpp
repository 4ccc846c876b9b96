// Resource ids, item indices, host codes, folder and file names and the messages of publishing,
// shared by its files (and, for the report dialog, by Resources/Dornavel.rsrc; keep both in step).
#pragma once

#include "APIdefs.hpp"

// The report of the items that could not be published.
constexpr GSResID PublishReportDialogId = 32520;
constexpr Int16 PublishReportOkButtonIndex = 1;
constexpr Int16 PublishReportMessageTextIndex = 2;
constexpr Int16 PublishReportNameListIndex = 3;
constexpr const char* PublishReportMessage = "The following Items could not be published.";
constexpr const char* PublishReportMessageGerman = "Die folgenden Artikel konnten nicht veroeffentlicht werden.";
constexpr const char* PublishReportNameHeader = "Name";

// The report's line when the user cancelled the preparation: the list then holds every item
// that was not prepared, those that failed and those the preparation did not reach.
constexpr const char* PublishCancelledMessage = "Publishing was cancelled. The following Items were not published.";
constexpr const char* PublishCancelledMessageGerman =
    "Das Veröffentlichen wurde abgebrochen. Die folgenden Artikel wurden nicht veröffentlicht.";

// The host's process window while items are prepared: its title, and a phase per item, in which
// {i} stands for the item's position from 1, {n} for the number of items and {title} for the
// item's title.
constexpr const char* PreparationWindowTitle = "Publishing documents";
constexpr const char* PreparationWindowTitleGerman = "Dokumente werden veröffentlicht";
constexpr const char* PreparationPhase = "Item {i} of {n}: {title}";
constexpr const char* PreparationPhaseGerman = "Artikel {i} von {n}: {title}";

// Shown before the host publishes: publishing blocks the host for a long time.
constexpr const char* PublishingStartsMessage =
    "Now Archicad is going to publish the some items. It will take several minutes.";
constexpr const char* PublishingStartsMessageGerman =
    "Jetzt wird Archicad einige Artikel veröffentlichen. Es dauert einige Minuten.";

// The navigator map whose sets are the publisher sets.
constexpr API_NavigatorMapID PublisherSetsMap = API_PublisherSets;

// Working folders in the host's temporary folder: the publisher's raw output of the last
// preparation, and the lasting cache of prepared documents.
constexpr const char* TempPublishFolderName = "TempPublish";
constexpr const char* PreparePublishFolderName = "PreparePublish";
// The data folder's sub-folder of the publish history files, and their extension.
constexpr const char* PublishHistoryFolderName = "Publish History";
constexpr const char* PublishHistoryExtension = ".phs";

// Nesting the JSON writer accepts for the answers of publishing: far deeper than any publisher
// set's folders.
constexpr Int32 PublishingJsonDepth = 1024;
