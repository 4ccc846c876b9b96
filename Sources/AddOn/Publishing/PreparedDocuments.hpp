// Prepared publish documents: the host's publisher writes each ticked item into a folder of its
// own, and the result is moved into the lasting cache folder "PreparePublish" under the item's key.
// Everything runs on the host's main thread, inside the page's script call.
#pragma once

#include "APIdefs.hpp"

// The full path of the first of `fileNames` that contains `key`, in the prepared folder; empty if
// none does.
GS::UniString GetFilePathInPreparedFolder(const GS::UniString& key, const GS::Array<GS::UniString>& fileNames,
                                          IO::Location* preparedFolder);
// Has the host publish `item` of `publisherSet` into the sub-folder `folderName` of `baseFolder`;
// the path of a file it wrote there (the last one met), or empty.
GS::UniString PublishItem(API_Guid publisherSet, API_Guid item, const GS::UniString& folderName,
                          IO::Location* baseFolder);
// Moves the published file into the prepared folder as `key` with the published file's extension;
// the new path, or empty.
GS::UniString MovedAsGuidFile(const GS::UniString& key, const GS::UniString& publishedPath,
                              IO::Location* preparedFolder);

// Walks a folder tree and keeps the path of the last file it meets.
class PublishFolderEnumerator : public IO::TreeEnumerator {
public:
    const GS::UniString& GetFoundPath() const { return foundPath; }

protected:
    bool FileFound(const IO::Name& name) override;

private:
    GS::UniString foundPath;
};
