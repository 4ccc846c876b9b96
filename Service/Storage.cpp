// The service's files.
#include "Storage.hpp"

#include "ContentTypes.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace DornavelService {

namespace {

// Each upload's buffer: 256 writes for 64 MiB; 64 uploads at once hold 16 MiB.
constexpr std::size_t UploadBufferSize = 256 * 1024;
// Counted in bytes, not characters: a longer UTF-8 name is left with 197 to 200 bytes once the cut
// has moved back to a character boundary.
constexpr std::size_t MaxNameBytes = 200;

// The client's file name as one name inside a folder: no separator, not "." or "..", not too
// long for the file system (cut at a character boundary).
std::string SafeFileName(const std::string& name)
{
    std::string safe = name;
    for (char& c : safe) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    if (safe.size() > MaxNameBytes) {
        // safe[end] is the first byte dropped. While it is a UTF-8 continuation byte (10xxxxxx),
        // the cut would split a character, so it moves back: a three-byte character at offsets 198
        // to 200 goes whole and 198 bytes stay.
        std::size_t end = MaxNameBytes;
        while (end > 0 && (static_cast<unsigned char>(safe[end]) & 0xC0) == 0x80)
            --end;
        safe.resize(end);
    }
    // Checked after the cut, which can itself leave nothing when the bytes are all continuation
    // bytes. "." and ".." would name the document's folder or its parent instead of a file in it.
    if (safe.empty() || safe == "." || safe == "..")
        safe = "file";
    return safe;
}

bool MakeFolder(const fs::path& path, std::string* error)
{
    std::error_code code;
    fs::create_directories(path, code);
    // create_directories also returns false for a folder that already exists, so only the error
    // code tells a failure; an existing root can thus be opened again.
    if (code) {
        *error = "cannot create " + path.string() + ": " + code.message();
        return false;
    }
    return true;
}

// When PATH was last written, as a catalog time (for files that have no entry).
std::string ModifiedText(const std::string& path)
{
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0)
        return Catalog::TimeText(0);
    // Whole milliseconds, the unit NewEntry uses: 5 s and 250000000 ns become 5250.
    return Catalog::TimeText(static_cast<long long>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000);
}

// Calls VISIT with each entry of FOLDER; an entry that cannot be read ends the walk, which never
// throws (the listings run inside a request's answer).
template <typename Visit>
void ForEachEntry(const fs::path& folder, Visit visit)
{
    std::error_code code;
    // A range-based loop would advance with ++, which throws on an error; increment reports it in
    // the code instead. A folder that cannot be opened gives no visits.
    for (fs::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code))
        visit(*entry);
}

// FILE, stored as ID, as a listing shows it; without a catalog entry it has the name UNNAMED, no
// folder, and its modification time.
ListedFile Listed(const std::string& id, const fs::directory_entry& file, const std::optional<CatalogEntry>& entry,
                  const std::string& unnamed)
{
    const std::string path = file.path().string();
    std::error_code ignored;
    ListedFile listed;
    listed.id = id;
    listed.name = entry ? entry->name : unnamed;
    listed.folderId = entry ? entry->folderId : std::string();
    const std::uintmax_t size = file.file_size(ignored);
    // On failure file_size returns the largest value of its type, which would be listed as an
    // enormous file.
    listed.size = ignored ? 0 : size;
    listed.contentType = SniffFileContentType(path);
    listed.created = entry ? entry->created : ModifiedText(path);
    return listed;
}

// The times are compared as text, so the order relies on TimeText's form sorting by time. Ids
// settle equal times and keep repeated listings in the same order.
void SortOldestFirst(std::vector<ListedFile>& files)
{
    std::sort(files.begin(), files.end(), [](const ListedFile& a, const ListedFile& b) {
        return a.created != b.created ? a.created < b.created : a.id < b.id;
    });
}

}  // namespace

// this->root is the member, initialized before catalog because it is declared first; plain root
// would be the parameter, already moved from.
Storage::Storage(std::string root, bool owned)
    : root(std::move(root)), owned(owned), catalog((fs::path(this->root) / "catalog").string())
{
}

Storage::Upload::Upload(int descriptor, std::string path)
    : descriptor(descriptor), path(std::move(path)), buffer(new char[UploadBufferSize])
{
}

// Both members also tell what is left to clean up: Close sets the descriptor to -1, and MoveIn
// empties the path once the file belongs to the storage. An upload dropped at an earlier point
// closes and deletes its file here.
Storage::Upload::~Upload()
{
    if (descriptor >= 0)
        ::close(descriptor);
    if (!path.empty())
        std::remove(path.c_str());
}

// Fills the buffer and flushes each time it is full. With 262000 bytes held and 1000 arriving, 144
// complete the buffer, and the other 856 start the next one. The last, partly filled buffer
// reaches the file only through Close.
bool Storage::Upload::Write(const char* data, std::size_t count)
{
    if (failed || descriptor < 0)
        return false;
    while (count > 0) {
        const std::size_t taken = std::min(count, UploadBufferSize - buffered);
        std::memcpy(buffer.get() + buffered, data, taken);
        buffered += taken;
        data += taken;
        count -= taken;
        size += taken;
        if (buffered == UploadBufferSize && !Flush())
            return false;
    }
    return true;
}

bool Storage::Upload::Flush()
{
    std::size_t written = 0;
    while (written < buffered) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; a call
        // interrupted by a signal is simply repeated.
        const ssize_t result = ::write(descriptor, buffer.get() + written, buffered - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0) {
            // Stays set for the upload's lifetime: later Write calls refuse at once, and Close
            // reports the failure, so a file with a gap is not committed.
            failed = true;
            return false;
        }
        written += std::size_t(result);
    }
    buffered = 0;
    return true;
}

bool Storage::Upload::Close()
{
    if (descriptor < 0)
        return !failed;
    // After a failure the flush is skipped, but the descriptor is closed all the same. The result
    // of close counts too, because some file systems report a failed write only there.
    const bool flushed = !failed && Flush();
    const bool closed = ::close(descriptor) == 0;
    descriptor = -1;
    return flushed && closed;
}

std::unique_ptr<Storage> Storage::Open(const std::string& root, std::string* error)
{
    std::string folder = root;
    bool owned = false;
    if (folder.empty()) {
        std::error_code ignored;
        fs::path base = fs::temp_directory_path(ignored);
        // temp_directory_path returns an empty path when it fails.
        if (base.empty())
            base = "/tmp";
        std::string pattern = (base / "dornavel-service-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so pattern holds the real folder name afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            *error = "cannot create a temporary folder from " + pattern + ": " + std::strerror(errno);
            return nullptr;
        }
        folder = pattern;
        owned = true;
    }
    // Built before the subfolders, so that a failure below removes a temporary root again through
    // the destructor. The absolute path keeps the storage independent of later changes of the
    // working directory.
    std::unique_ptr<Storage> storage(new Storage(fs::absolute(folder).lexically_normal().string(), owned));
    for (const char* sub : {"incoming", "documents", "resources"}) {
        if (!MakeFolder(fs::path(storage->root) / sub, error))
            return nullptr;
    }
    if (!storage->catalog.Make(error))
        return nullptr;
    return storage;
}

Storage::~Storage()
{
    if (owned) {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
}

// Three draws give eight hexadecimal digits each, 24 in all, from the low 32 bits with the lowest
// digit first: a draw ending in 0000001a gives "a1000000". The generator is shared, so callers
// hold the mutex.
std::string Storage::NewId()
{
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (int word = 0; word < 3; ++word) {
        std::uint64_t bits = random();
        for (int i = 0; i < 8; ++i, bits >>= 4)
            id += digits[bits & 15];
    }
    return id;
}

// Neither '.' nor '/' passes, so ".." and "a/b" are refused; the ids of NewId fit well within the
// 64 characters.
bool Storage::IsValidId(const std::string& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id) {
        const bool ok =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

std::unique_ptr<Storage::Upload> Storage::BeginUpload(std::string* error)
{
    std::string path;
    {
        // The lock covers only the generator; creating the file needs none, as O_EXCL refuses a
        // name that already exists instead of overwriting another upload.
        std::lock_guard<std::mutex> lock(mutex);
        path = (fs::path(root) / "incoming" / ("upload-" + NewId() + ".part")).string();
    }
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<Upload>(new Upload(descriptor, path));
}

bool Storage::CommitDocument(Upload& upload, const std::string& fileName, const std::string& folderId,
                             StoredFile* stored, std::string* error)
{
    // Closed before the lock is taken, so the last flush to disk does not hold up other requests.
    if (!upload.Close()) {
        *error = "cannot write " + upload.path;
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    const std::string id = FreeId("documents");
    const fs::path folder = fs::path(root) / "documents" / id;
    // The entry comes before the file, so a listing that finds the file can already read its name
    // and folder.
    if (!catalog.Write("documents", id, NewEntry(fileName, folderId), error))
        return false;
    if (!MakeFolder(folder, error) || !MoveIn(upload, id, folder / SafeFileName(fileName), stored, error)) {
        // Undoes the steps above. The folder is still empty when the move failed, so a plain
        // remove is enough, and the received file goes with the upload, whose path is still set.
        catalog.Remove("documents", id);
        std::error_code ignored;
        fs::remove(folder, ignored);
        return false;
    }
    return true;
}

bool Storage::CommitResource(Upload& upload, const std::string& fileName, StoredFile* stored, std::string* error)
{
    if (!upload.Close()) {
        *error = "cannot write " + upload.path;
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    const std::string id = FreeId("resources");
    if (!catalog.Write("resources", id, NewEntry(fileName, std::string()), error))
        return false;
    // A resource has no folder of its own: its id is the file's name on disk, and the client's
    // name lives only in the catalog.
    if (!MoveIn(upload, id, fs::path(root) / "resources" / id, stored, error)) {
        catalog.Remove("resources", id);
        return false;
    }
    return true;
}

CatalogEntry Storage::NewEntry(const std::string& name, const std::string& folderId)
{
    const long long now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Takes the clock, but at least one more than the last time: after 1000, a second file in the
    // same millisecond gets 1001, and one stored after the clock went back to 990 gets 1002.
    lastCreated = std::max(now, lastCreated + 1);
    return {name, folderId, Catalog::TimeText(lastCreated)};
}

std::string Storage::FreeId(const char* folder)
{
    std::string id;
    do {
        id = NewId();
    } while (fs::exists(fs::path(root) / folder / id));
    return id;
}

bool Storage::MoveIn(Upload& upload, const std::string& id, const std::string& target, StoredFile* stored,
                     std::string* error)
{
    std::error_code code;
    // Source and target lie under the same root, so the whole file normally appears in one step,
    // without a copy.
    fs::rename(upload.path, target, code);
    if (code) {
        *error = "cannot store " + target + ": " + code.message();
        return false;
    }
    // Ownership passes to the storage: with an empty path, the upload's destructor deletes
    // nothing.
    upload.path.clear();
    *stored = {id, target, upload.size};
    return true;
}

bool Storage::SeedResource(const std::string& file, StoredFile* stored, std::string* error)
{
    std::error_code code;
    if (!fs::is_regular_file(file, code)) {
        *error = "not a file: " + file;
        return false;
    }
    const std::uint64_t size = fs::file_size(file, code);
    if (code) {
        *error = "cannot read " + file + ": " + code.message();
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    const std::string id = FreeId("resources");
    const fs::path target = fs::path(root) / "resources" / id;
    if (!catalog.Write("resources", id, NewEntry(fs::path(file).filename().string(), std::string()), error))
        return false;
    fs::copy_file(file, target, code);
    // The message is built before the cleanup, because remove overwrites the code. A copy broken
    // off midway may have left part of the target behind.
    if (code) {
        *error = "cannot copy " + file + ": " + code.message();
        fs::remove(target, code);
        catalog.Remove("resources", id);
        return false;
    }
    *stored = {id, target.string(), size};
    return true;
}

std::string Storage::ResourcePath(const std::string& id) const
{
    if (!IsValidId(id))
        return std::string();
    const fs::path path = fs::path(root) / "resources" / id;
    std::error_code code;
    return fs::is_regular_file(path, code) ? path.string() : std::string();
}

std::vector<ListedFile> Storage::Documents() const
{
    std::vector<ListedFile> documents;
    ForEachEntry(fs::path(root) / "documents", [&](const fs::directory_entry& folder) {
        const std::string id = folder.path().filename().string();
        if (!IsValidId(id))
            return;
        // The folder holds the one file; a folder still empty is a document being put in place.
        bool found = false;
        // A plain file lying directly in documents cannot be opened as a folder, so it adds
        // nothing to the list.
        ForEachEntry(folder.path(), [&](const fs::directory_entry& file) {
            std::error_code ignored;
            if (found || !file.is_regular_file(ignored))
                return;
            found = true;
            documents.push_back(Listed(id, file, catalog.Read("documents", id), file.path().filename().string()));
        });
    });
    SortOldestFirst(documents);
    return documents;
}

std::vector<ListedFile> Storage::Resources() const
{
    std::vector<ListedFile> resources;
    ForEachEntry(fs::path(root) / "resources", [&](const fs::directory_entry& file) {
        const std::string id = file.path().filename().string();
        std::error_code ignored;
        // Without an entry the name stays empty, since the name on disk is only the id.
        if (IsValidId(id) && file.is_regular_file(ignored))
            resources.push_back(Listed(id, file, catalog.Read("resources", id), std::string()));
    });
    SortOldestFirst(resources);
    return resources;
}

}  // namespace DornavelService
