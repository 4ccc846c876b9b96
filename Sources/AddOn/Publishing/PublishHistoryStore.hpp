// The publish history of a service project: kept by the palette, saved to and loaded from one
// ".phs" file per project in the data folder's "Publish History". Main thread.
#pragma once

#include "GSRoot.hpp"

// The stored documents (a JSON array text) that still have a file in the prepared-documents
// cache, each with "filePath" the name of that file; the empty text when the text is no array or
// the cache cannot be opened.
GS::UniString CheckPublishHistory(const GS::UniString& items);
