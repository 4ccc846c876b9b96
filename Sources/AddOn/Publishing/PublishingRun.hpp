// The publishing run's checks of the page's documents: only prepared documents are uploaded, each
// under one name of the page's choosing.
#pragma once

#include "APIdefs.hpp"

// The prepared document that `filePath` names: a full path of a file directly in a cache folder of
// the project's opening (`preparedFolder`, the project's cache as it is now, or one of the same
// opening before a change), or a bare file name (as a reloaded publish history gives it) of a file
// in `preparedFolder`. False for any other path, so that the page cannot have the add-on upload
// another file of the disk, nor a document of another project.
bool GetPreparedDocument(const GS::UniString& filePath, const IO::Location& preparedFolder, IO::Location* document);

// docName with ".ext" (none when ext is empty) as one name in a folder: "/" becomes "_"; empty
// when the name is then empty, "." or "..".
GS::UniString GetUploadName(const GS::UniString& docName, const GS::UniString& ext);
