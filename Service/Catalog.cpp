// The storage's catalog of names, folders and times.
#include "Catalog.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace DornavelService {

namespace {

// An entry is a few hundred bytes; a larger file is not one of ours.
constexpr std::uintmax_t MaxEntryBytes = 64 * 1024;

}  // namespace

// Has to succeed before Write, because opening an entry's file does not create its folder. Folders
// that already exist are no error, so it can be repeated.
bool Catalog::Make(std::string* error) const
{
    for (const char* kind : {"documents", "resources"}) {
        std::error_code code;
        fs::create_directories(fs::path(folder) / kind, code);
        if (code) {
            *error = "cannot create " + (fs::path(folder) / kind).string() + ": " + code.message();
            return false;
        }
    }
    return true;
}

std::string Catalog::PathOf(const char* kind, const std::string& id) const
{
    return (fs::path(folder) / kind / (id + ".json")).string();
}

bool Catalog::Write(const char* kind, const std::string& id, const CatalogEntry& entry, std::string* error) const
{
    nlohmann::ordered_json json = {{"name", entry.name}, {"created", entry.created}};
    // Left out when empty; Read returns an empty string for a missing member, so the entry comes
    // back the same.
    if (!entry.folderId.empty())
        json["folderId"] = entry.folderId;
    const std::string path = PathOf(kind, id);
    // The entry is written beside its final place and then renamed over it, so a reader finds the
    // old entry or the new one, not a half-written file.
    const std::string part = path + ".part";
    {
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        // Names need not be UTF-8: what is not is kept as U+FFFD.
        file << json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        // Closing flushes the buffered bytes, so a full disk shows in the stream's state before
        // the check below.
        file.close();
        if (!file) {
            *error = "cannot write " + part;
            std::remove(part.c_str());
            return false;
        }
    }
    std::error_code code;
    fs::rename(part, path, code);
    if (code) {
        *error = "cannot write " + path + ": " + code.message();
        std::remove(part.c_str());
        return false;
    }
    return true;
}

std::optional<CatalogEntry> Catalog::Read(const char* kind, const std::string& id) const
{
    const std::string path = PathOf(kind, id);
    std::error_code code;
    const std::uintmax_t size = fs::file_size(path, code);
    if (code || size > MaxEntryBytes)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Parsing without exceptions gives a discarded value for broken text, which fails the object
    // test like an array or a number would.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    // A member that is missing or not a string reads as empty, so the rest of the entry stays
    // usable.
    auto textOf = [&](const char* name) {
        const auto member = json.find(name);
        return member != json.end() && member->is_string() ? member->get<std::string>() : std::string();
    };
    return CatalogEntry{textOf("name"), textOf("folderId"), textOf("created")};
}

// The result is ignored: an entry that does not exist is no error.
void Catalog::Remove(const char* kind, const std::string& id) const
{
    std::remove(PathOf(kind, id).c_str());
}

std::string Catalog::TimeText(long long millisecondsSinceEpoch)
{
    // For 1715938212345 the seconds are 1715938212 and the remainder 345, which gives
    // "2024-05-17T09:30:12.345Z".
    const std::time_t seconds = std::time_t(millisecondsSinceEpoch / 1000);
    std::tm utc = {};
    gmtime_r(&seconds, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(millisecondsSinceEpoch % 1000));
    return text;
}

}  // namespace DornavelService
