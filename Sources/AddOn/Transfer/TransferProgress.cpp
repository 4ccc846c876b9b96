// The progress of the running transfers: reports to the page, and the list the embedding host
// reads.
#include "TransferProgress.hpp"

#include "JSON.hpp"
#include "Palette/ProgressHandOver.hpp"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The transfers running now, in the order they began; each one adds and removes itself.
struct RunningTransfers {
    std::mutex lock;
    std::vector<const TransferProgress*> transfers;
};

// Built on first use, so that it exists before any transfer and after the module's last one.
RunningTransfers& Running()
{
    static RunningTransfers running;
    return running;
}

UInt64 Bytes(curl_off_t figure)
{
    return figure > 0 ? UInt64(figure) : 0;
}

JSON::ValueRef Number(UInt64 value)
{
    return JSON::ValueRef(GS::NewRef<JSON::NumberValue>(Int64(value)));
}

}  // namespace

TransferProgress::TransferProgress(const GS::UniString& kind, const GS::UniString& name, const GS::UniString& thread,
                                   Direction direction, UInt64 paletteSerial)
    : kind(kind), name(name), thread(thread), direction(direction), paletteSerial(paletteSerial),
      start(std::chrono::steady_clock::now())
{
    RunningTransfers& running = Running();
    const std::lock_guard<std::mutex> hold(running.lock);
    running.transfers.push_back(this);
}

TransferProgress::~TransferProgress()
{
    RunningTransfers& running = Running();
    const std::lock_guard<std::mutex> hold(running.lock);
    running.transfers.erase(std::remove(running.transfers.begin(), running.transfers.end(), this),
                            running.transfers.end());
}

void TransferProgress::Moved(curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                             curl_off_t uploaded)
{
    const bool sending = direction == Direction::Sending;
    const UInt64 nowDone = Bytes(sending ? uploaded : downloaded);
    const UInt64 nowTotal = Bytes(sending ? uploadTotal : downloadTotal);
    done.store(nowDone, std::memory_order_relaxed);
    total.store(nowTotal, std::memory_order_relaxed);
    if (nowDone == reportedDone && nowTotal == reportedTotal)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (reported && now - lastReport < ProgressInterval)
        return;
    Report(nowDone, nowTotal, now);
}

CURLcode TransferProgress::Perform(CURL* handle)
{
    const CURLcode result = curl_easy_perform(handle);
    // libcurl's own count of the last request, also when its progress call-back did not see the
    // last bytes go.
    const bool sending = direction == Direction::Sending;
    curl_off_t finalDone = 0;
    curl_off_t finalTotal = -1;
    if (curl_easy_getinfo(handle, sending ? CURLINFO_SIZE_UPLOAD_T : CURLINFO_SIZE_DOWNLOAD_T, &finalDone) != CURLE_OK)
        finalDone = curl_off_t(GetDone());
    if (curl_easy_getinfo(handle, sending ? CURLINFO_CONTENT_LENGTH_UPLOAD_T : CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                          &finalTotal) != CURLE_OK ||
        finalTotal < 0)
        finalTotal = curl_off_t(GetTotal());
    done.store(Bytes(finalDone), std::memory_order_relaxed);
    total.store(Bytes(finalTotal), std::memory_order_relaxed);
    Report(Bytes(finalDone), Bytes(finalTotal), std::chrono::steady_clock::now());
    return result;
}

void TransferProgress::Report(UInt64 reportDone, UInt64 reportTotal, std::chrono::steady_clock::time_point now)
{
    reported = true;
    reportedDone = reportDone;
    reportedTotal = reportTotal;
    lastReport = now;
    // A refused hand-over counts as a report all the same: the host is not asked again at once.
    HandOverProgress(paletteSerial, kind, name, reportDone, reportTotal);
}

GS::UniString FileNameOf(const GS::UniString& path)
{
    const std::u16string& units = path.ToUtf16();
    const std::size_t slash = units.find_last_of(u'/');
    return slash == std::u16string::npos ? path : GS::UniString(units.substr(slash + 1));
}

const char* DornavelDescribeTransfers()
{
    auto list = GS::NewRef<JSON::ArrayValue>();
    {
        RunningTransfers& running = Running();
        const std::lock_guard<std::mutex> hold(running.lock);
        const auto now = std::chrono::steady_clock::now();
        for (const TransferProgress* transfer : running.transfers) {
            auto entry = GS::NewRef<JSON::ObjectValue>();
            entry->Add("thread", transfer->GetThread());
            entry->Add("kind", transfer->GetKind());
            entry->Add("name", transfer->GetName());
            entry->AddValue("done", Number(transfer->GetDone()));
            entry->AddValue("total", Number(transfer->GetTotal()));
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - transfer->GetStart());
            entry->AddValue("elapsedMs", Number(UInt64(std::max<std::chrono::milliseconds::rep>(elapsed.count(), 0))));
            list->AddValue(JSON::ValueRef(entry));
        }
    }
    static std::string text;
    GS::UniString written;
    // Two levels: the list and its objects.
    if (JSON::JDOMStringWriter(false, 2).Write(*list, &written) != NoError)
        written = "[]";
    text = written.ToUtf8();
    return text.c_str();
}
