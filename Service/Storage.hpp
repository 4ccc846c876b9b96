// The service's files: documents and resources under one root folder, uploads received into
// files of their own and put in place only once whole, each with its catalog entry.
#pragma once

#include "Catalog.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace DornavelService {

// Where an upload ended up.
struct StoredFile {
    std::string id;
    std::string path;
    std::uint64_t size = 0;
};

// A stored file as a listing shows it.
struct ListedFile {
    std::string id;
    std::string name;
    std::string folderId;  // documents only
    std::uint64_t size = 0;
    std::string contentType;  // from the file's first bytes
    std::string created;      // as in CatalogEntry
};

class Storage {
public:
    // An upload being received into ROOT/incoming; it disappears unless committed.
    class Upload {
    public:
        ~Upload();
        Upload(const Upload&) = delete;
        Upload& operator=(const Upload&) = delete;

        // The parts arrive in pieces of a few KiB: they are gathered in the upload's own buffer
        // and written to the file a buffer at a time, so a 64 MiB upload makes a few hundred
        // writes, not one per piece.
        bool Write(const char* data, std::size_t size);
        std::uint64_t Size() const { return size; }

    private:
        friend class Storage;
        Upload(int descriptor, std::string path);
        // Writes what the buffer holds; false (and the upload failed) when the file refuses it.
        bool Flush();
        bool Close();

        int descriptor;
        std::string path;
        std::unique_ptr<char[]> buffer;
        std::size_t buffered = 0;
        std::uint64_t size = 0;
        bool failed = false;
    };

    // Uses ROOT (made when missing) or, when ROOT is empty, a fresh temporary folder that is
    // removed again with the storage. Null, with the reason, when the folders cannot be made.
    static std::unique_ptr<Storage> Open(const std::string& root, std::string* error);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    const std::string& Root() const { return root; }

    std::unique_ptr<Upload> BeginUpload(std::string* error);
    // ROOT/documents/ID/NAME, NAME being the client's file name made a single safe name; the
    // catalog keeps the name as sent and FOLDERID.
    bool CommitDocument(Upload& upload, const std::string& fileName, const std::string& folderId, StoredFile* stored,
                        std::string* error);
    // ROOT/resources/ID; the catalog keeps FILENAME as sent.
    bool CommitResource(Upload& upload, const std::string& fileName, StoredFile* stored, std::string* error);
    // Copies FILE in as a new resource that keeps FILE's name.
    bool SeedResource(const std::string& file, StoredFile* stored, std::string* error);

    // The stored files, oldest first. Any thread; a file being put in place shows once it is there.
    std::vector<ListedFile> Documents() const;
    std::vector<ListedFile> Resources() const;

    // The stored resource's file, or empty when ID names none (ids of other forms name none, so
    // no id can reach outside the resources folder).
    std::string ResourcePath(const std::string& id) const;

    static bool IsValidId(const std::string& id);

private:
    Storage(std::string root, bool owned);
    std::string NewId();
    // A new id that names nothing yet in ROOT/FOLDER; the caller holds the lock until it has
    // taken the name.
    std::string FreeId(const char* folder);
    // Puts the closed upload in place as TARGET, the stored file ID.
    static bool MoveIn(Upload& upload, const std::string& id, const std::string& target, StoredFile* stored,
                       std::string* error);
    // The catalog entry of a file stored now: the times of one run are distinct and increase, so
    // that the listings keep the order in which the files were stored. Under the lock.
    CatalogEntry NewEntry(const std::string& name, const std::string& folderId);

    std::string root;
    bool owned;
    Catalog catalog;
    std::mutex mutex;  // guards the id generator, the choice of free names and lastCreated
    std::mt19937_64 random{std::random_device{}()};
    long long lastCreated = 0;  // milliseconds since 1970
};

}  // namespace DornavelService
