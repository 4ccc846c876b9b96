// The service's files: documents and resources under one root folder, uploads received into
// files of their own and put in place only once whole.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>

namespace DornavelService {

// Where an upload ended up.
struct StoredFile {
    std::string id;
    std::string path;
    std::uint64_t size = 0;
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
    // ROOT/documents/ID/NAME, NAME being the client's file name made a single safe name.
    bool CommitDocument(Upload& upload, const std::string& fileName, StoredFile* stored, std::string* error);
    // ROOT/resources/ID
    bool CommitResource(Upload& upload, StoredFile* stored, std::string* error);
    // Copies FILE in as a new resource.
    bool SeedResource(const std::string& file, StoredFile* stored, std::string* error);

    // The stored resource's file, or empty when ID names none (ids of other forms name none, so
    // no id can reach outside the resources folder).
    std::string ResourcePath(const std::string& id) const;

    static bool IsValidId(const std::string& id);

private:
    Storage(std::string root, bool owned) : root(std::move(root)), owned(owned) {}
    std::string NewId();
    // A new id that names nothing yet in ROOT/FOLDER; the caller holds the lock until it has
    // taken the name.
    std::string FreeId(const char* folder);
    // Puts the closed upload in place as TARGET, the stored file ID.
    static bool MoveIn(Upload& upload, const std::string& id, const std::string& target, StoredFile* stored,
                       std::string* error);

    std::string root;
    bool owned;
    std::mutex mutex;  // guards the id generator and the choice of free names
    std::mt19937_64 random{std::random_device{}()};
};

}  // namespace DornavelService
