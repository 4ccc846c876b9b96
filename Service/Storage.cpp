// The service's files.
#include "Storage.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace DornavelService {

namespace {

// Each upload's buffer: 256 writes for 64 MiB; 64 uploads at once hold 16 MiB.
constexpr std::size_t UploadBufferSize = 256 * 1024;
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
        std::size_t end = MaxNameBytes;
        while (end > 0 && (static_cast<unsigned char>(safe[end]) & 0xC0) == 0x80)
            --end;
        safe.resize(end);
    }
    if (safe.empty() || safe == "." || safe == "..")
        safe = "file";
    return safe;
}

bool MakeFolder(const fs::path& path, std::string* error)
{
    std::error_code code;
    fs::create_directories(path, code);
    if (code) {
        *error = "cannot create " + path.string() + ": " + code.message();
        return false;
    }
    return true;
}

}  // namespace

Storage::Upload::Upload(int descriptor, std::string path)
    : descriptor(descriptor), path(std::move(path)), buffer(new char[UploadBufferSize])
{
}

Storage::Upload::~Upload()
{
    if (descriptor >= 0)
        ::close(descriptor);
    if (!path.empty())
        std::remove(path.c_str());
}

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
        const ssize_t result = ::write(descriptor, buffer.get() + written, buffered - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0) {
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
        if (base.empty())
            base = "/tmp";
        std::string pattern = (base / "dornavel-service-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            *error = "cannot create a temporary folder from " + pattern + ": " + std::strerror(errno);
            return nullptr;
        }
        folder = pattern;
        owned = true;
    }
    std::unique_ptr<Storage> storage(new Storage(fs::absolute(folder).lexically_normal().string(), owned));
    for (const char* sub : {"incoming", "documents", "resources"}) {
        if (!MakeFolder(fs::path(storage->root) / sub, error))
            return nullptr;
    }
    return storage;
}

Storage::~Storage()
{
    if (owned) {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
}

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

bool Storage::CommitDocument(Upload& upload, const std::string& fileName, StoredFile* stored, std::string* error)
{
    if (!upload.Close()) {
        *error = "cannot write " + upload.path;
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    const std::string id = FreeId("documents");
    const fs::path folder = fs::path(root) / "documents" / id;
    if (!MakeFolder(folder, error))
        return false;
    return MoveIn(upload, id, folder / SafeFileName(fileName), stored, error);
}

bool Storage::CommitResource(Upload& upload, StoredFile* stored, std::string* error)
{
    if (!upload.Close()) {
        *error = "cannot write " + upload.path;
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    const std::string id = FreeId("resources");
    return MoveIn(upload, id, fs::path(root) / "resources" / id, stored, error);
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
    fs::rename(upload.path, target, code);
    if (code) {
        *error = "cannot store " + target + ": " + code.message();
        return false;
    }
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
    fs::copy_file(file, target, code);
    if (code) {
        *error = "cannot copy " + file + ": " + code.message();
        fs::remove(target, code);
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

}  // namespace DornavelService
