// The record of received requests.
#include "RequestLog.hpp"

namespace DornavelService {

// Holds the request records in one vector under one mutex, so that threads can add, wait and read
// at once. Add numbers a record and wakes waiters; Finish later finds it by that number to fill in
// how the answer ended, so Add has to come first.
std::uint64_t RequestLog::Add(RequestRecord record)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Numbers start at 1, which leaves 0 free: ServiceServer::ServeConnection takes a sequence of
    // 0 to mean that nothing was logged.
    record.sequence = ++lastSequence;
    records.push_back(std::move(record));
    changed.notify_all();
    return lastSequence;
}

void RequestLog::Finish(std::uint64_t sequence, std::uint64_t responseBytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Newest first: the record of a finishing answer is nearly always among the last.
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        if (record->sequence == sequence) {
            record->done = true;
            record->responseBytes = responseBytes;
            break;
        }
    }
    changed.notify_all();
}

void RequestLog::Clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    // lastSequence is kept, so a late Finish for a forgotten record cannot hit a newer one.
    records.clear();
}

std::size_t RequestLog::Count()
{
    std::lock_guard<std::mutex> lock(mutex);
    return records.size();
}

std::size_t RequestLog::WaitForCount(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex);
    // The condition is tested before sleeping, so a count already reached returns at once. After a
    // timeout the result is below count, which is how the caller tells.
    changed.wait_for(lock, timeout, [&] { return records.size() >= count; });
    return records.size();
}

nlohmann::ordered_json RequestLog::ToJson()
{
    std::lock_guard<std::mutex> lock(mutex);
    // An explicit array, so an empty log gives [] and not null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RequestRecord& record : records)
        list.push_back(DornavelService::ToJson(record));
    return list;
}

nlohmann::ordered_json ToJson(const RequestRecord& record)
{
    nlohmann::ordered_json headers = nlohmann::ordered_json::array();
    // Pairs rather than object members, because a header name may occur more than once.
    for (const auto& header : record.headers)
        headers.push_back(nlohmann::ordered_json::array({header.first, header.second}));
    nlohmann::ordered_json parts = nlohmann::ordered_json::array();
    for (const PartRecord& part : record.parts)
        parts.push_back({{"name", part.name},
                         {"fileName", part.fileName},
                         {"contentType", part.contentType},
                         {"bytes", part.bytes}});
    nlohmann::ordered_json stored = nullptr;
    if (!record.storedKind.empty())
        stored = {{"kind", record.storedKind}, {"id", record.storedId}, {"path", record.storedPath}};
    return {{"sequence", record.sequence},
            {"method", record.method},
            {"target", record.target},
            {"path", record.path},
            {"query", record.query},
            {"headers", headers},
            {"authorized", record.authorized},
            {"parts", parts},
            {"bodyBytes", record.bodyBytes},
            {"bodyComplete", record.bodyComplete},
            {"status", record.status},
            {"fault", record.fault.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(record.fault)},
            {"stored", stored},
            {"done", record.done},
            {"responseBytes", record.responseBytes}};
}

}  // namespace DornavelService
