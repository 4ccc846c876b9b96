// The model download: a GET of the resource, streamed to disk, put in place only when complete,
// and how it ended for the import that waits for it.
#include "ImportIFC.hpp"

#include "CurlResources.hpp"
#include "Palette/PaletteHandOver.hpp"
#include "Palette/Settings.hpp"
#include "TransferProgress.hpp"
#include "TransferRequests.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* TempFilePrefix = "TempIfcFile-";
constexpr const char* TempFileExtension = ".part";
// Exclusive creation fails only for a name left behind by an earlier process of the same id.
constexpr int TempFileAttempts = 100;

std::atomic<UInt64> tempFileSerial{0};

// The decimal digits of `text` from `*at` up to the first other character, as a number; false for
// none, or more than a process id holds.
bool ReadNumber(const std::u16string& text, std::size_t* at, long* number)
{
    constexpr std::size_t MostDigits = 9;  // fits any long
    const std::size_t start = *at;
    long value = 0;
    while (*at < text.size() && text[*at] >= u'0' && text[*at] <= u'9' && *at - start < MostDigits)
        value = value * 10 + long(text[(*at)++] - u'0');
    *number = value;
    return *at > start && (*at == text.size() || text[*at] < u'0' || text[*at] > u'9');
}

// Closes the download's file on every path; Close reports whether everything reached the disk.
class OutputFile {
public:
    explicit OutputFile(std::FILE* file) : file(file) {}
    ~OutputFile() { Close(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* Get() const { return file; }
    bool Close()
    {
        if (file == nullptr)
            return false;
        const bool closed = std::fclose(file) == 0;
        file = nullptr;
        return closed;
    }

private:
    std::FILE* file;
};

}  // namespace

ImportIFC::ImportIFC(const GS::UniString& token, const GS::UniString& resourceId, const GS::UniString& targetPath)
    : token(token), resourceId(resourceId), targetPath(targetPath), serviceURL(GetServiceAPIBaseURL()),
      stallTime(GetTransferStallTime()), paletteSerial(CurrentPaletteSerial())
{
    PrepareCurl();
}

ImportIFC::~ImportIFC() = default;

GS::UniString ImportIFC::GetEndpoint() const
{
    return serviceURL;
}

GS::UniString ImportIFC::GetClientHeader() const
{
    return MakeClientHeader();
}

GS::UniString ImportIFC::GetTokenHeader() const
{
    return MakeTokenHeader(token);
}

DownloadOutcome::Result ClassifyDownload(int curlCode, long status)
{
    switch (CURLcode(curlCode)) {
    case CURLE_OK:
        if (IsSuccessStatus(status))
            return DownloadOutcome::Stored;
        return status == 404 || status == 410 ? DownloadOutcome::NotFound : DownloadOutcome::Refused;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return DownloadOutcome::CertificateNotTrusted;
    case CURLE_WRITE_ERROR:
        // write_data wrote less than it was given: the file system took no more.
        return DownloadOutcome::NotStored;
    case CURLE_FILESIZE_EXCEEDED:
        return DownloadOutcome::TooLarge;
    default:
        return DownloadOutcome::ConnectionFailed;
    }
}

IO::Location MakeTempIfcFileLocation(const IO::Location& folder)
{
    if (folder.IsEmpty())
        return IO::Location();
    const std::string name = std::string(TempFilePrefix) + std::to_string(long(getpid())) + "-" +
                             std::to_string(++tempFileSerial) + TempFileExtension;
    IO::Location file = folder;
    if (file.AppendToLocal(IO::Name(GS::UniString(name))) != NoError)
        return IO::Location();
    return file;
}

bool ReadTempIfcFileProcess(const GS::UniString& name, long* processId)
{
    const std::u16string text = name.ToUtf16();
    const std::u16string prefix = GS::UniString(TempFilePrefix).ToUtf16();
    const std::u16string extension = GS::UniString(TempFileExtension).ToUtf16();
    if (text.size() <= prefix.size() + extension.size() || text.compare(0, prefix.size(), prefix) != 0 ||
        text.compare(text.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    const std::u16string middle = text.substr(prefix.size(), text.size() - prefix.size() - extension.size());
    std::size_t at = 0;
    long process = 0;
    long serial = 0;
    if (!ReadNumber(middle, &at, &process) || at >= middle.size() || middle[at] != u'-')
        return false;
    ++at;
    if (!ReadNumber(middle, &at, &serial) || at != middle.size() || process <= 0)
        return false;
    *processId = process;
    return true;
}

IO::Location ImportIFC::GetTempFilePath() const
{
    return MakeTempIfcFileLocation(IO::Location(targetPath).GetParent());
}

void ImportIFC::Run()
{
    const IO::Location target(targetPath);
    // The same model version is downloaded once; afterwards it is taken from the folder.
    if (IO::fileSystem.GetItemType(target) == IO::FileSystem::File) {
        outcome->result = DownloadOutcome::AlreadyThere;
        return;
    }
    GetIfcStream(resourceId);
}

bool ImportIFC::GetIfcStream(const GS::UniString& id)
{
    // Until the request is sent, every failure is one of making it.
    outcome->result = DownloadOutcome::NotSent;
    if (!IsSafeHeaderValue(token))
        return false;

    CurlHeaderList headers;
    // The download's thread is named after the resource; the page hears of it by the model's file.
    TransferProgress progress("importModel", FileNameOf(targetPath), id, TransferProgress::Direction::Receiving,
                              paletteSerial);
    StallWatch watch(stallTime, &progress);
    OriginGuard origin;
    CurlEasyHandle handle;
    if (!handle)
        return false;
    CURL* easy = handle.Get();

    const std::string url = (GetEndpoint() + "/resource/").ToUtf8() + PercentEncode(id);
    if (!SetServiceRequestHead(easy, url, GetClientHeader(), GetTokenHeader(), &headers))
        return false;

    // Created exclusively, so that no two downloads ever write one file.
    IO::Location tempLocation;
    GS::UniString tempPath;
    std::FILE* file = nullptr;
    // Without a file of its own the answer has nowhere to be stored.
    outcome->result = DownloadOutcome::NotStored;
    for (int attempt = 0; attempt < TempFileAttempts && file == nullptr; ++attempt) {
        tempLocation = GetTempFilePath();
        if (tempLocation.IsEmpty() || tempLocation.ToPath(&tempPath) != NoError)
            return false;
        file = std::fopen(tempPath.ToUtf8().c_str(), "wbx");
        if (file == nullptr && errno != EEXIST)
            return false;
    }
    if (file == nullptr)
        return false;
    OutputFile output(file);

    const bool prepared = curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &write_data) == CURLE_OK &&
                          curl_easy_setopt(easy, CURLOPT_WRITEDATA, output.Get()) == CURLE_OK &&
                          SetCommonTransferOptions(easy, &watch, &origin);
    if (prepared) {
        outcome->curlCode = int(progress.Perform(easy));
        outcome->status = GetResponseStatus(easy);
        outcome->result = ClassifyDownload(outcome->curlCode, outcome->status);
    } else {
        outcome->result = DownloadOutcome::NotSent;
    }
    // A file that did not close whole is as incomplete as a cut-off answer.
    const bool closed = output.Close();
    if (outcome->result == DownloadOutcome::Stored && !closed)
        outcome->result = DownloadOutcome::NotStored;
    const bool stored = outcome->result == DownloadOutcome::Stored;

    // The host's rename refuses an existing target: a model that another download of the same
    // version put in place meanwhile stays, and this copy goes.
    IO::Name targetName;
    GSErrCode renamed = Error;
    if (stored && IO::Location(targetPath).GetLastLocalName(&targetName) == NoError)
        renamed = IO::fileSystem.Rename(tempLocation, targetName);
    if (renamed != NoError)
        IO::fileSystem.Delete(tempLocation);
    const bool present =
        renamed == NoError || (renamed == IO::FileSystem::TargetExists &&
                               IO::fileSystem.GetItemType(IO::Location(targetPath)) == IO::FileSystem::File);
    if (stored && !present)
        outcome->result = DownloadOutcome::NotStored;
    return present;
}
