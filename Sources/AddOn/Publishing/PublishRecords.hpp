// The records of the publishing subsystem that the palette holds: the documents of a publishing
// run and the publish history of one service project.
#pragma once

#include "GSRoot.hpp"

// One document of a publishing run that is to be uploaded.
struct PublishSetItem {
    GS::UniString filePath;  // the document's copy in the temporary publish folder
    GS::UniString folderId;  // the service folder that receives it
    GS::UniString key;       // the publisher item's GUID text, as the page gave it
    GS::UniString documentId;
    bool exported = false;  // true once a document id was recorded
};

// The last preparation of publish documents for one service project.
struct PublishHistory {
    GS::UniString projectId;
    GS::UniString publishSet;           // the page's identification of the set, as it gave it
    GS::UniString publishItems = "[]";  // JSON array text of the prepared documents
};
