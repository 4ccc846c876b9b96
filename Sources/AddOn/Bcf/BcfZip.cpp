// Zip archives through libzip, read from and written to memory, every bound checked before the
// bytes are taken.
#include "Bcf/BcfZip.hpp"

#include <zip.h>

#include <memory>
#include <set>

namespace {

// Turns zip archive bytes into a list of named entries and back, with libzip handles held by
// owners that release them on each early return. Reading runs in two passes: the first checks the
// whole directory and plans the entries to take, the second expands them one by one through
// ReadEntry. Writing builds the archive into a libzip memory source, closes it, then copies that
// source out. Both directions put names through IsSafeEntryName, and both report failure as false
// plus a text in `error`.
struct ZipCloser {
    // Discarding drops pending changes without writing them, so an early return while writing
    // never finishes a half-built archive.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct ZipSourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
struct ZipErrorGuard {
    zip_error_t error;
    ZipErrorGuard() { zip_error_init(&error); }
    ~ZipErrorGuard() { zip_error_fini(&error); }
    // The text belongs to the error object, so it is copied into a string before the guard
    // releases it.
    std::string Text() { return zip_error_strerror(&error); }
};

// 2020-01-01 00:00 UTC: the one time of every written entry.
constexpr time_t EntryTime = 1577836800;
constexpr std::size_t ReadChunk = 64 * 1024;

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

bool IsPicture(const std::string& name)
{
    // The last dot of the whole path is taken: "a.png/b" gives the extension "png/b", which
    // matches none of the three.
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot + 1);
    // The cast matters because tolower is undefined for negative values, which a UTF-8 byte can be
    // where char is signed.
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == "png" || extension == "jpg" || extension == "jpeg";
}

// Expands one entry whose header declares `declared` bytes; more or fewer bytes than that refuse.
bool ReadEntry(zip_t* archive, zip_uint64_t index, const std::string& name, zip_uint64_t declared, std::string* bytes,
               std::string* error)
{
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) {
        *error = "the entry " + Quoted(name) + " cannot be opened: " + zip_strerror(archive);
        return false;
    }
    // This allocation trusts the declared size, which ReadZipEntries has already held against the
    // limits for one entry and for the total.
    bytes->assign(std::size_t(declared), '\0');
    zip_uint64_t done = 0;
    while (done < declared) {
        // With 150000 declared bytes the requests are 65536, 65536 and 18928, if each is met in
        // full; a shorter read just means another round.
        const zip_uint64_t want = std::min<zip_uint64_t>(ReadChunk, declared - done);
        const zip_int64_t got = zip_fread(file.get(), bytes->data() + done, want);
        if (got < 0) {
            *error = "the entry " + Quoted(name) + " cannot be expanded: " + zip_file_strerror(file.get());
            return false;
        }
        if (got == 0)
            break;
        done += zip_uint64_t(got);
    }
    // One byte more than declared is enough to know the header lied.
    char extra = 0;
    // Reading past the data also makes libzip compare the checksum, and a mismatch comes back as a
    // negative count. An entry declared empty skips the loop and is checked by this read alone.
    const zip_int64_t beyond = zip_fread(file.get(), &extra, 1);
    if (done != declared || beyond != 0) {
        *error = "the entry " + Quoted(name) + " does not expand to the " + std::to_string(declared) +
                 " bytes its header declares" + (beyond < 0 ? std::string(": ") + zip_file_strerror(file.get()) : "");
        return false;
    }
    return true;
}

}  // namespace

bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return false;
    // Refuses "C:/x", and any other name with a colon in second place.
    if (name.size() >= 2 && name[1] == ':')
        return false;
    std::size_t start = 0;
    // `<=` lets the part after a trailing slash be seen: "a/" yields "a", then an empty part
    // ending at the name's end, which passes. In "a//b" the empty part ends at 2, before the end
    // at 4, and is refused.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        // A trailing "/" (a folder) leaves one empty part at the end, which is allowed.
        if (part.empty() && end != name.size())
            return false;
        if (part == "." || part == "..")
            return false;
        for (char c : part) {
            // Without the cast, UTF-8 bytes from 0x80 up could be negative and count as control
            // characters.
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return false;
        }
        start = end + 1;
    }
    return true;
}

bool ReadZipEntries(const std::string& archive, const BcfLimits& limits, std::vector<BcfZipEntry>* entries,
                    std::string* error)
{
    // Entries are added only in the last loop, which clears them again on failure, so a refusal
    // leaves the list empty.
    entries->clear();
    if (archive.size() > limits.maxArchiveBytes) {
        *error = "the archive has " + std::to_string(archive.size()) + " bytes, more than the " +
                 std::to_string(limits.maxArchiveBytes) + " that are read";
        return false;
    }
    ZipErrorGuard openError;
    // The source is owned by the archive once it is open, and freed here only when opening fails.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &openError.error);
    if (source == nullptr) {
        *error = "the archive cannot be read: " + openError.Text();
        return false;
    }
    // libzip reads straight from `archive` without a copy, so that string must stay unchanged
    // while `zip` lives. ZIP_CHECKCONS adds stricter consistency checks on opening.
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &openError.error));
    if (!zip) {
        zip_source_free(source);
        *error = "the file is not a zip archive: " + openError.Text();
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    // The negative case is tested first, since the cast would turn it into a huge count.
    if (count < 0 || zip_uint64_t(count) > limits.maxEntries) {
        *error = "the archive has " + std::to_string(count) + " entries, more than the " +
                 std::to_string(limits.maxEntries) + " that are read";
        return false;
    }

    // Every name and size is checked before any entry is expanded.
    struct Planned {
        // Kept because skipped folders make the position in `planned` differ from the one in the
        // archive.
        zip_uint64_t index;
        std::string name;
        zip_uint64_t size;
    };
    std::vector<Planned> planned;
    std::set<std::string> names;
    zip_uint64_t total = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // A stat field means something only when its valid bit is set, and the checks below need
        // all three.
        if (zip_stat_index(zip.get(), i, ZIP_FL_ENC_GUESS, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE)) {
            *error = "entry " + std::to_string(i) + " of the archive cannot be read: " + zip_strerror(zip.get());
            return false;
        }
        const std::string name = stat.name;
        if (!IsSafeEntryName(name)) {
            *error = "the entry " + Quoted(name) + " lies outside the archive's root";
            return false;
        }
        if (!names.insert(name).second) {
            *error = "the archive holds two entries named " + Quoted(name);
            return false;
        }
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            *error = "the entry " + Quoted(name) + " is encrypted";
            return false;
        }
        // Folders are skipped only after the name, duplicate and encryption checks. back() needs
        // the non-empty name that IsSafeEntryName has ensured.
        if (name.back() == '/' && stat.size == 0)
            continue;
        if (stat.size > limits.maxEntryBytes) {
            *error = "the entry " + Quoted(name) + " expands to " + std::to_string(stat.size) +
                     " bytes, more than the " + std::to_string(limits.maxEntryBytes) + " allowed for one entry";
            return false;
        }
        // Testing after each addition keeps the sum from running far past the limit: it exceeds it
        // by at most one entry's allowed size.
        total += stat.size;
        if (total > limits.maxTotalBytes) {
            *error = "the entries expand to more than the " + std::to_string(limits.maxTotalBytes) +
                     " bytes allowed for the whole archive";
            return false;
        }
        // Small entries may shrink by any ratio. The zero test comes before the division, which
        // rounds down: with a limit of 100, 1000000 bytes from 10001 give 99 and pass, from 10000
        // give 100 and are refused.
        if (stat.size > limits.ratioCheckedFromBytes &&
            (stat.comp_size == 0 || stat.size / stat.comp_size >= limits.maxCompressionRatio)) {
            *error = "the entry " + Quoted(name) + " expands " + std::to_string(stat.size) + " bytes from " +
                     std::to_string(stat.comp_size) + ", beyond the compression ratio of " +
                     std::to_string(limits.maxCompressionRatio) + " allowed (a zip bomb)";
            return false;
        }
        planned.push_back({i, name, stat.size});
    }

    for (const Planned& entry : planned) {
        BcfZipEntry read;
        read.name = entry.name;
        if (!ReadEntry(zip.get(), entry.index, entry.name, entry.size, &read.bytes, error)) {
            entries->clear();
            return false;
        }
        entries->push_back(std::move(read));
    }
    return true;
}

bool WriteZipEntries(const std::vector<BcfZipEntry>& entries, std::string* archive, std::string* error)
{
    ZipErrorGuard openError;
    // Declared before `zip`, so that on an early return the archive is discarded first and this
    // reference to the source goes last.
    std::unique_ptr<zip_source_t, ZipSourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &openError.error));
    if (!buffer) {
        *error = "no archive can be made: " + openError.Text();
        return false;
    }
    // Kept beyond the archive's close, which writes into it.
    zip_source_keep(buffer.get());
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &openError.error));
    if (!zip) {
        *error = "no archive can be made: " + openError.Text();
        return false;
    }
    for (const BcfZipEntry& entry : entries) {
        if (!IsSafeEntryName(entry.name)) {
            *error = "the entry " + Quoted(entry.name) + " would lie outside the archive's root";
            return false;
        }
        // The entry's bytes stay in `entries` until the archive is closed below.
        zip_source_t* data = zip_source_buffer(zip.get(), entry.bytes.data(), entry.bytes.size(), 0);
        if (data == nullptr) {
            *error = "the entry " + Quoted(entry.name) + " cannot be added: " + zip_strerror(zip.get());
            return false;
        }
        // Without an overwrite flag libzip refuses a name already added, so duplicates fail here.
        // Only on success does the archive take over `data`.
        const zip_int64_t index = zip_file_add(zip.get(), entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            *error = "the entry " + Quoted(entry.name) + " cannot be added: " + zip_strerror(zip.get());
            return false;
        }
        // PNG and JPEG data is compressed already, so deflating it would cost time for little
        // gain.
        const zip_int32_t method = IsPicture(entry.name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(zip.get(), zip_uint64_t(index), method, 0) != 0 ||
            zip_file_set_mtime(zip.get(), zip_uint64_t(index), EntryTime, 0) != 0) {
            *error = "the entry " + Quoted(entry.name) + " cannot be set up: " + zip_strerror(zip.get());
            return false;
        }
    }
    // The entries are compressed and written into the buffer here. On failure the archive stays
    // open, so its error text can still be read and ZipCloser discards it.
    if (zip_close(zip.get()) != 0) {
        *error = std::string("the archive cannot be written: ") + zip_strerror(zip.get());
        return false;
    }
    // A successful close has freed the archive; without the release, ZipCloser would free it a
    // second time.
    zip.release();

    zip_source_t* source = buffer.get();
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size comes from the closed archive's source, which must be opened before it can be read.
    // Failures up to here leave `*archive` as the caller passed it.
    if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(source) != 0) {
        *error = "the written archive cannot be read back";
        return false;
    }
    archive->assign(std::size_t(stat.size), '\0');
    const zip_int64_t got = zip_source_read(source, archive->data(), stat.size);
    // Closed before the result is judged, so that both outcomes leave the source closed.
    zip_source_close(source);
    if (got < 0 || zip_uint64_t(got) != stat.size) {
        *error = "the written archive cannot be read back";
        return false;
    }
    return true;
}
