// Fuzz target: the add-on's BCF reader on any archive, and its writer on what it read. An input
// is the archive's bytes, or, when it starts with "--- ", the archive's files as text ("--- NAME"
// on a line of its own, then the file's bytes up to the next such line), which the target zips
// first, so that mutations reach the XML rather than break the zip's checksums. The reader
// answers topics or a refusal that says why; the topics it read become JSON and an archive again;
// the writer writes them or refuses with a message; and what it wrote reads back and writes again
// to the same topics JSON.
#include "Bcf/BcfJson.hpp"
#include "Bcf/BcfReader.hpp"
#include "Bcf/BcfWriter.hpp"
#include "Bcf/BcfZip.hpp"

#include "GSXMLUtils.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Small bounds: a fuzz input is some kilobytes, and these keep a step of it fast.
BcfLimits FuzzLimits()
{
    BcfLimits limits;
    limits.maxArchiveBytes = 1 << 20;
    limits.maxEntries = 64;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 2 << 20;
    return limits;
}

// The archive of an input of files as text; false for an input that is an archive itself.
bool ArchiveOfFiles(const std::string& input, std::string* archive)
{
    const std::string mark = "--- ";
    if (input.compare(0, mark.size(), mark) != 0)
        return false;
    std::vector<BcfZipEntry> entries;
    std::size_t at = 0;
    while (at < input.size()) {
        const std::size_t nameEnd = input.find('\n', at);
        const std::size_t start = nameEnd == std::string::npos ? input.size() : nameEnd + 1;
        const std::size_t next = input.find("\n" + mark, start);
        const std::size_t end = next == std::string::npos ? input.size() : next;
        entries.push_back(
            {input.substr(at + mark.size(), (nameEnd == std::string::npos ? input.size() : nameEnd) - at - mark.size()),
             input.substr(start, end - start)});
        at = next == std::string::npos ? input.size() : next + 1;
    }
    std::string error;
    // Names the zip cannot hold (two of one name, an empty one) make an archive of nothing.
    if (!WriteZipEntries(entries, archive, &error))
        archive->clear();
    return true;
}

bool Json(const BcfArchive& archive, GS::UniString* json)
{
    GS::UniString error;
    return TopicsJsonFromArchive(archive, BcfHostView(), BcfSnapshotPlace(), json, &error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Keeps the XML platform set up between inputs: each reader would set it up and tear it down.
    static const GSXML::DOMReader platformHolder;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string bytes;
    if (!ArchiveOfFiles(input, &bytes))
        bytes = input;
    const BcfLimits limits = FuzzLimits();

    BcfArchive archive;
    GS::UniString error;
    if (!ReadBcfArchive(bytes, limits, &archive, &error)) {
        if (error.IsEmpty())
            std::abort();  // a refusal must say why
        return 0;
    }
    GS::UniString json;
    BcfArchive fromJson;
    if (!Json(archive, &json) || !ArchiveFromTopicsJson(json, BcfHostView(), limits, &fromJson, &error))
        std::abort();  // the reader's own topics are the writer's input
    std::string written;
    if (!WriteBcfArchive(fromJson, limits, &written, &error)) {
        if (error.IsEmpty())
            std::abort();
        return 0;  // what BCF 3.0 cannot carry is refused
    }
    // Written once, the topics are BCF 3.0's: reading and writing them again changes nothing.
    BcfArchive back;
    GS::UniString backJson;
    if (!ReadBcfArchive(written, limits, &back, &error) || !Json(back, &backJson))
        std::abort();
    BcfArchive again;
    std::string rewritten;
    BcfArchive last;
    GS::UniString lastJson;
    if (!ArchiveFromTopicsJson(backJson, BcfHostView(), limits, &again, &error) ||
        !WriteBcfArchive(again, limits, &rewritten, &error) || !ReadBcfArchive(rewritten, limits, &last, &error) ||
        !Json(last, &lastJson) || lastJson != backJson)
        std::abort();
    return 0;
}
