// The upload every job of the four kinds performs: one multipart POST with the client and token
// headers, the file streamed from disk by libcurl's file-data part, the answer kept in memory.
#include "BaseExport.hpp"

#include "CurlResources.hpp"
#include "Palette/PaletteHandOver.hpp"
#include "Palette/Settings.hpp"
#include "TransferProgress.hpp"
#include "TransferRequests.hpp"

namespace {

// The kind of an upload is its thread's name without the index that numbers a publishing run's
// threads ("exportPublishSet12" is one of "exportPublishSet").
GS::UniString KindOfThread(const GS::UniString& threadName)
{
    std::u16string units = threadName.ToUtf16();
    while (!units.empty() && units.back() >= u'0' && units.back() <= u'9')
        units.pop_back();
    return GS::UniString(units);
}

}  // namespace

BaseExport::BaseExport(const GS::UniString& token, const GS::UniString& projectId)
    : token(token), projectId(projectId), serviceURL(GetServiceAPIBaseURL()), stallTime(GetTransferStallTime()),
      paletteSerial(CurrentPaletteSerial())
{
    PrepareCurl();
}

BaseExport::~BaseExport() = default;

GS::UniString BaseExport::GetEndPoint() const
{
    return GS::UniString();
}

GS::UniString BaseExport::GetTokenHeader() const
{
    return MakeTokenHeader(token);
}

GS::UniString BaseExport::GetClientHeader() const
{
    return MakeClientHeader();
}

BaseExport::UploadOutcome BaseExport::Upload(const GS::UniString& filePath) const
{
    UploadOutcome outcome;
    if (!IsSafeHeaderValue(token))
        return outcome;

    // Declared before the handle, so that the handle is cleaned up first and never sees them freed.
    CurlHeaderList headers;
    CurlMimeForm form;
    ResponseBuffer response;
    TransferProgress progress(KindOfThread(threadName), FileNameOf(filePath), threadName,
                              TransferProgress::Direction::Sending, paletteSerial);
    StallWatch watch(stallTime, &progress);
    OriginGuard origin;
    CurlEasyHandle handle;
    if (!handle)
        return outcome;
    CURL* easy = handle.Get();

    if (curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "POST") != CURLE_OK ||
        !SetServiceRequestHead(easy, GetEndPoint().ToUtf8(), GetClientHeader(), GetTokenHeader(), &headers))
        return outcome;

    // One part, read from the file while the request is sent; its file name is the path's base
    // name and it has no content type of its own.
    if (!form.Create(easy))
        return outcome;
    curl_mimepart* part = curl_mime_addpart(form.Get());
    const std::string path = filePath.ToUtf8();
    if (part == nullptr || curl_mime_name(part, UploadPartName) != CURLE_OK ||
        curl_mime_filedata(part, path.c_str()) != CURLE_OK)
        return outcome;

    if (curl_easy_setopt(easy, CURLOPT_MIMEPOST, form.Get()) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &cb) != CURLE_OK ||
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &response) != CURLE_OK ||
        !SetCommonTransferOptions(easy, &watch, &origin))
        return outcome;

    if (progress.Perform(easy) != CURLE_OK)
        return outcome;
    outcome.transferred = true;
    outcome.status = GetResponseStatus(easy);
    outcome.body = response.ToText();
    return outcome;
}

bool BaseExport::UploadOutcome::Succeeded() const
{
    return transferred && IsSuccessStatus(status);
}

void BaseExport::HandOver(std::function<void(DornavelPalette& palette)> work) const
{
    HandOverToPalette(paletteSerial, std::move(work));
}

GS::UniString DocumentEndPoint(const GS::UniString& serviceURL, const GS::UniString& folderId)
{
    return serviceURL + "/document?folderId=" + GS::UniString(PercentEncode(folderId));
}

GS::UniString ResourceEndPoint(const GS::UniString& serviceURL)
{
    return serviceURL + "/resource";
}
