// The model download: a GET of the resource, streamed to disk, put in place only when complete.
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

IO::Location ImportIFC::GetTempFilePath() const
{
    IO::Location folder = IO::Location(targetPath).GetParent();
    if (folder.IsEmpty())
        return IO::Location();
    const std::string name = std::string(TempFilePrefix) + std::to_string(long(getpid())) + "-" +
                             std::to_string(++tempFileSerial) + TempFileExtension;
    if (folder.AppendToLocal(IO::Name(GS::UniString(name))) != NoError)
        return IO::Location();
    return folder;
}

void ImportIFC::Run()
{
    const IO::Location target(targetPath);
    // The same model version is downloaded once; afterwards it is taken from the folder.
    if (IO::fileSystem.GetItemType(target) == IO::FileSystem::File)
        return;
    GetIfcStream(resourceId);
}

bool ImportIFC::GetIfcStream(const GS::UniString& id)
{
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
    if (!headers.Append(GetClientHeader().ToUtf8()) || !headers.Append(GetTokenHeader().ToUtf8()))
        return false;
    if (curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_DEFAULT_PROTOCOL, "https") != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.Get()) != CURLE_OK)
        return false;

    // Created exclusively, so that no two downloads ever write one file.
    IO::Location tempLocation;
    GS::UniString tempPath;
    std::FILE* file = nullptr;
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

    bool stored = curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &write_data) == CURLE_OK &&
                  curl_easy_setopt(easy, CURLOPT_WRITEDATA, output.Get()) == CURLE_OK &&
                  SetCommonTransferOptions(easy, &watch, &origin) && progress.Perform(easy) == CURLE_OK &&
                  IsSuccessStatus(GetResponseStatus(easy));
    // A file that did not close whole is as incomplete as a cut-off answer.
    stored = output.Close() && stored;

    // The host's rename refuses an existing target: a model that another download of the same
    // version put in place meanwhile stays, and this copy goes.
    IO::Name targetName;
    GSErrCode renamed = Error;
    if (stored && IO::Location(targetPath).GetLastLocalName(&targetName) == NoError)
        renamed = IO::fileSystem.Rename(tempLocation, targetName);
    if (renamed != NoError)
        IO::fileSystem.Delete(tempLocation);
    return renamed == NoError || (renamed == IO::FileSystem::TargetExists &&
                                  IO::fileSystem.GetItemType(IO::Location(targetPath)) == IO::FileSystem::File);
}
