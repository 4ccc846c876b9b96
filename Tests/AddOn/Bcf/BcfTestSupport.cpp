// The BCF tests' helpers.
#include "BcfTestSupport.hpp"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace BcfTesting {

namespace {

// XMLString::transcode hands over a buffer that the caller must give back with release, so the
// text is copied into a std::string first. A null result becomes an empty string, because building
// a std::string from a null pointer is undefined.
std::string Transcoded(const XMLCh* text)
{
    char* bytes = xercesc::XMLString::transcode(text);
    std::string result = bytes != nullptr ? bytes : "";
    xercesc::XMLString::release(&bytes);
    return result;
}

// Keeps the first error and drops those after it, since one broken element often brings further
// errors behind it. Nothing is thrown from the callbacks, so parse returns normally and
// SchemaErrors reads `first` afterwards. Warnings do not make a document invalid here.
class FirstError : public xercesc::ErrorHandler {
public:
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException& e) override { Record(e); }
    void fatalError(const xercesc::SAXParseException& e) override { Record(e); }
    void resetErrors() override { first.clear(); }
    std::string first;

private:
    void Record(const xercesc::SAXParseException& e)
    {
        // An empty `first` means that no error has come yet, which is why the stored text begins
        // with "line N: " and so is not empty even if the message is.
        if (first.empty())
            first = "line " + std::to_string(e.getLineNumber()) + ": " + Transcoded(e.getMessage());
    }
};

// Writes the four bytes least significant first, the order of zip headers: 0x04034b50 becomes 50
// 4B 03 04. The caller must make sure that at + 3 lies within the string.
void Put(std::string* bytes, std::size_t at, UInt32 value)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + i] = char((value >> (8 * i)) & 0xFF);
}

// The inverse of Put: it starts from the highest byte, so each shift by 8 makes room for the next
// lower one. The cast to UInt8 matters where char is signed: a byte such as 0x89 would otherwise
// be sign-extended and spoil the upper bits.
UInt32 Get32(const std::string& bytes, std::size_t at)
{
    UInt32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | UInt8(bytes[at + i]);
    return value;
}

// Two bytes, low one first, as zip headers store the length of a name: 0A 00 is 10.
UInt32 Get16(const std::string& bytes, std::size_t at)
{
    return UInt32(UInt8(bytes[at])) | (UInt32(UInt8(bytes[at + 1])) << 8);
}

// The CRC-32 that PNG chunks end with, worked out bit by bit without a table, which is fast enough
// for chunks of a few bytes. It starts from all ones and is inverted at the end, as that checksum
// requires.
UInt32 Crc32(const std::string& bytes)
{
    UInt32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= UInt8(c);
        // 0u - (crc & 1u) is a mask: all ones when the lowest bit is set, zero when it is not. The
        // polynomial is thus mixed in exactly for the set bits, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its integers most significant byte first, the opposite of zip's order, so Put does
// not serve here: 13 becomes 00 00 00 0D.
std::string BigEndian(UInt32 value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

}  // namespace

// Builds the archive in memory: libzip writes into a buffer source, which is then read back into a
// string. The order of the files is the order of the entries.
std::string MakeZip(const std::vector<ZipFile>& files)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // A second reference to the buffer. The archive takes over one and drops it in zip_close;
    // without this one the buffer would be gone before its bytes are read below. zip_source_free
    // gives it back at the end.
    zip_source_keep(buffer);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (zip == nullptr)
        throw std::runtime_error("cannot make a zip");
    for (const ZipFile& file : files) {
        // The last argument, 0, leaves the bytes with the caller and libzip does not copy them.
        // They are read in zip_close, so `files` must stay alive and unchanged until then.
        zip_source_t* data = zip_source_buffer(zip, file.bytes.data(), file.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(zip, file.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            throw std::runtime_error("cannot add " + file.name + ": " + zip_strerror(zip));
        zip_set_file_compression(zip, zip_uint64_t(index), file.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The entries are compressed and written here, not when they are added, so errors in the data
    // show up at this call.
    if (zip_close(zip) != 0)
        throw std::runtime_error("cannot close the zip");
    // The size is known only after closing. The buffer is asked for it, and the string is made
    // that long before the read.
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_source_stat(buffer, &stat);
    std::string bytes(std::size_t(stat.size), '\0');
    zip_source_open(buffer);
    zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

// Changes the declared uncompressed size alone; the compressed data, its size and its checksum
// stay as they were. The entry thus claims a length that its data need not have, in the local
// header and in the central directory alike.
std::string WithDeclaredSize(std::string archive, const std::string& name, UInt32 size)
{
    int patched = 0;
    // Tries every offset instead of following the directory. 46 is the fixed length of a central
    // header, so the fixed fields read below stay in bounds. A local header has only 30 fixed
    // bytes, but the central directory follows it, so the bound does not cut one off.
    for (std::size_t at = 0; at + 46 <= archive.size(); ++at) {
        const UInt32 signature = Get32(archive, at);
        // A local header has the uncompressed size at 22, the name's length at 26 and the name at
        // 30; a central one has them at 24, 28 and 46. Comparing the length too keeps a longer
        // name that merely begins with `name` from matching.
        if (signature == 0x04034b50u && archive.compare(at + 30, name.size(), name) == 0 &&
            Get16(archive, at + 26) == name.size()) {
            Put(&archive, at + 22, size);
            ++patched;
        } else if (signature == 0x02014b50u && archive.compare(at + 46, name.size(), name) == 0 &&
                   Get16(archive, at + 28) == name.size()) {
            Put(&archive, at + 24, size);
            ++patched;
        }
    }
    // One local and one central header make two. Zero means that the name is absent, and any other
    // count that the archive is not as this helper expects.
    if (patched != 2)
        throw std::runtime_error("the entry " + name + " was not found in both headers");
    return archive;
}

std::string Renamed(std::string archive, const std::string& from, const std::string& to)
{
    // The name is replaced in place. Another length would move all that follows and make the
    // offsets in the central directory wrong.
    if (from.size() != to.size())
        throw std::runtime_error("names of different lengths");
    int renamed = 0;
    for (std::size_t at = 0; at + 46 <= archive.size(); ++at) {
        const UInt32 signature = Get32(archive, at);
        // 0 stands for "no header here". It cannot be a real position, since a name starts at
        // least 30 bytes into the archive.
        const std::size_t name = signature == 0x04034b50u ? at + 30 : signature == 0x02014b50u ? at + 46 : 0;
        if (name != 0 && archive.compare(name, from.size(), from) == 0) {
            archive.replace(name, to.size(), to);
            ++renamed;
        }
    }
    if (renamed != 2)
        throw std::runtime_error("the entry " + from + " was not found in both headers");
    return archive;
}

std::string EncryptedZip(const std::string& name, const std::string& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_source_t* data = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(zip, name.c_str(), data, 0);
    // The order matters: the index must be valid before encryption is set on it, and zip_close
    // comes last because it does the encrypting and writing. The || stops at the first step that
    // fails.
    if (index < 0 || zip_file_set_encryption(zip, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, "secret") != 0 ||
        zip_close(zip) != 0)
        throw std::runtime_error("cannot make an encrypted zip");
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_source_stat(buffer, &stat);
    std::string archive(std::size_t(stat.size), '\0');
    zip_source_open(buffer);
    zip_source_read(buffer, archive.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return archive;
}

std::vector<std::pair<std::string, std::string>> UnZip(const std::string& archive)
{
    std::vector<std::pair<std::string, std::string>> entries;
    zip_error_t error;
    zip_error_init(&error);
    // The archive's bytes are used where they are, not copied, so the string must outlive `zip`.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (zip == nullptr) {
        // When opening fails the source still belongs to the caller and must be freed here. After
        // a successful open it belongs to `zip`, and zip_discard releases it.
        zip_source_free(source);
        throw std::runtime_error("not a zip");
    }
    // Entries come in the order of the archive's index, and two of the same name would both be
    // returned, which a map would hide.
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        std::string bytes(std::size_t(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        entries.emplace_back(stat.name, bytes);
    }
    zip_discard(zip);
    zip_error_fini(&error);
    return entries;
}

std::string SharedBcfFolder()
{
    const std::string folder = std::string(DORNAVEL_SHARED_DATA_DIR) + "/bcf";
    // With an error code, is_directory answers false for a missing or unreadable path instead of
    // throwing, so that a test can skip itself on the empty result.
    std::error_code ignored;
    return std::filesystem::is_directory(folder + "/cases", ignored) ? folder : std::string();
}

std::string CaseArchive(const std::string& caseName)
{
    // Returns the first match, and directories are listed in no fixed order, so a case with two
    // archives would give either of them. A case folder that does not exist makes the iterator
    // throw.
    for (const auto& entry : std::filesystem::directory_iterator(SharedBcfFolder() + "/cases/" + caseName)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".bcf" || extension == ".bcfzip") {
            std::ifstream stream(entry.path(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        }
    }
    throw std::runtime_error("the case " + caseName + " has no archive");
}

std::string SchemaErrors(const std::string& xml, const std::string& schema)
{
    xercesc::XMLPlatformUtils::Initialize();
    std::string result;
    {
        // This block ends before Terminate is called, because the parser must be destroyed while
        // Xerces is still initialized.
        FirstError errors;
        xercesc::XercesDOMParser parser;
        parser.setValidationScheme(xercesc::XercesDOMParser::Val_Always);
        parser.setDoNamespaces(true);
        parser.setDoSchema(true);
        parser.setValidationSchemaFullChecking(true);
        const std::string location = SharedBcfFolder() + "/Schemas/" + schema;
        XMLCh* schemaLocation = xercesc::XMLString::transcode(location.c_str());
        // Binds the schema to elements without a namespace, as BCF's are, so the XML itself need
        // not name a schema.
        parser.setExternalNoNamespaceSchemaLocation(schemaLocation);
        parser.setErrorHandler(&errors);
        const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "bcf");
        parser.parse(source);
        xercesc::XMLString::release(&schemaLocation);
        result = errors.first;
        // A count of errors without a recorded text must not pass as valid, because callers take
        // an empty result for success.
        if (result.empty() && parser.getErrorCount() > 0)
            result = "invalid";
    }
    xercesc::XMLPlatformUtils::Terminate();
    return result;
}

std::string SchemaOf(const std::string& entryName)
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string file = entryName.substr(entryName.find_last_of('/') + 1);
    if (file == "bcf.version")
        return "version.xsd";
    if (file == "extensions.xml")
        return "extensions.xsd";
    if (file == "project.bcfp")
        return "project.xsd";
    if (file == "markup.bcf")
        return "markup.xsd";
    // Viewpoint files are known by their ending, since their names vary. The size is checked first
    // so that size() - 5 cannot wrap below zero; a file named just ".bcfv" does not count.
    if (file.size() > 5 && file.compare(file.size() - 5, 5, ".bcfv") == 0)
        return "visinfo.xsd";
    return std::string();
}

std::string MinimalArchive(const std::string& markup, const std::vector<ZipFile>& more)
{
    // The topic's folder is fixed and not taken from the markup, so a markup with another GUID
    // lies in a folder that does not match it.
    std::vector<ZipFile> files = {{"bcf.version", "<?xml version=\"1.0\"?><Version VersionId=\"3.0\"/>"},
                                  {"0a1b2c3d-0000-4000-8000-000000000001/markup.bcf", markup}};
    files.insert(files.end(), more.begin(), more.end());
    return MakeZip(files);
}

std::string Markup(const std::string& guid, const std::string& inside)
{
    // Both arguments are pasted in unescaped, so `inside` can carry elements, and also XML that is
    // broken on purpose.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Markup><Topic Guid=\"" + guid +
           "\" TopicType=\"ERROR\" TopicStatus=\"OPEN\"><Title>A topic</Title>"
           "<CreationDate>2024-05-01T10:00:00Z</CreationDate><CreationAuthor>a@example.com</CreationAuthor>" +
           inside + "</Topic></Markup>";
}

std::string VisualizationInfo(const std::string& guid, const std::string& components, const std::string& after)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VisualizationInfo Guid=\"" + guid + "\">" + components +
           "<PerspectiveCamera><CameraViewPoint><X>1</X><Y>2</Y><Z>3</Z></CameraViewPoint>"
           "<CameraDirection><X>1</X><Y>0</Y><Z>0</Z></CameraDirection>"
           "<CameraUpVector><X>0</X><Y>0</Y><Z>1</Z></CameraUpVector>"
           "<FieldOfView>60</FieldOfView><AspectRatio>1.5</AspectRatio></PerspectiveCamera>" +
           after + "</VisualizationInfo>";
}

std::string Png(UInt32 width, UInt32 height)
{
    // The explicit length 5 is needed: the literal holds zero bytes, and a std::string made from
    // it without a length would end at the first.
    std::string header = "IHDR" + BigEndian(width) + BigEndian(height) + std::string("\x08\x02\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    // A chunk is its data's length, its type, the data and a checksum. The length leaves out the
    // type: 4 + 4 + 5 = 13. The checksum covers type and data, which is why `header` begins with
    // "IHDR".
    png += BigEndian(13) + header + BigEndian(Crc32(header));
    const std::string end = "IEND";
    png += BigEndian(0) + end + BigEndian(Crc32(end));
    return png;
}

}  // namespace BcfTesting
