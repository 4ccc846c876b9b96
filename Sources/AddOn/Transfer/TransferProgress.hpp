// What a running transfer has moved: handed to the page at most a few times a second and once at
// its end (DornavelProgress, Palette/ProgressHandOver.hpp), and listed for the embedding host
// while the transfer runs (DornavelDescribeTransfers).
#pragma once

#include "GSRoot.hpp"

#include <curl/curl.h>

#include <atomic>
#include <chrono>

// The shortest time between two reports to the page while a transfer runs: at most four a
// second, however often libcurl reports, plus the one at the end.
constexpr std::chrono::milliseconds ProgressInterval{250};

class TransferProgress {
public:
    // Which of libcurl's figures are the transfer's: the request body's or the answer's.
    enum class Direction { Sending, Receiving };

    // The job's thread, before its request. `kind` and `name` are what the page hears
    // ("exportModel", the file's name), `thread` the job's thread's name for the embedding host;
    // reports go to the palette `paletteSerial` names. Listed among the running transfers until
    // destroyed.
    TransferProgress(const GS::UniString& kind, const GS::UniString& name, const GS::UniString& thread,
                     Direction direction, UInt64 paletteSerial);
    ~TransferProgress();
    TransferProgress(const TransferProgress&) = delete;
    TransferProgress& operator=(const TransferProgress&) = delete;

    // The job's thread, from libcurl's progress call-back: keeps the figures, and hands them to the
    // page when they changed and the last report is at least ProgressInterval old (the first one
    // at once).
    void Moved(curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded);
    // The job's thread: curl_easy_perform, then the last report with libcurl's final figures, sent
    // whatever the outcome. Answers what curl_easy_perform answered.
    CURLcode Perform(CURL* handle);

    // Any thread, while the transfer is listed.
    const GS::UniString& GetKind() const { return kind; }
    const GS::UniString& GetName() const { return name; }
    const GS::UniString& GetThread() const { return thread; }
    UInt64 GetDone() const { return done.load(std::memory_order_relaxed); }
    UInt64 GetTotal() const { return total.load(std::memory_order_relaxed); }
    std::chrono::steady_clock::time_point GetStart() const { return start; }

private:
    void Report(UInt64 reportDone, UInt64 reportTotal, std::chrono::steady_clock::time_point now);

    const GS::UniString kind;
    const GS::UniString name;
    const GS::UniString thread;
    const Direction direction;
    const UInt64 paletteSerial;
    const std::chrono::steady_clock::time_point start;
    // Written by the job's thread, read by the embedding host's.
    std::atomic<UInt64> done{0};
    std::atomic<UInt64> total{0};
    // The job's thread only.
    bool reported = false;
    UInt64 reportedDone = 0;
    UInt64 reportedTotal = 0;
    std::chrono::steady_clock::time_point lastReport;
};

// The last component of a path: the name a transfer's file is known by.
GS::UniString FileNameOf(const GS::UniString& path);

// Exported to the embedding host: the transfers running now, in the order they began, as a JSON
// array text [{"thread", "kind", "name", "done", "total", "elapsedMs"}] (bytes; total 0 while the
// size is not known; milliseconds since the transfer began). Valid until the next call; called
// from one thread at a time.
extern "C" GS_EXPORT const char* DornavelDescribeTransfers();
