// What the storage knows of a stored file besides its bytes: the name it came with, the folder of
// a document, and when it was stored. One small JSON file per stored file, in ROOT/catalog/KIND/ID.json,
// written whole before the stored file goes in place, so that every stored file a listing finds
// has its entry (files stored by older versions, or put in by hand, have none).
#pragma once

#include <optional>
#include <string>

namespace DornavelService {

struct CatalogEntry {
    std::string name;      // the client's file name as sent, or the seeded file's name
    std::string folderId;  // documents only
    std::string created;   // UTC, "2024-05-17T09:30:12.345Z"
};

class Catalog {
public:
    // FOLDER is ROOT/catalog; its subfolders are made by Make.
    explicit Catalog(std::string folder) : folder(std::move(folder)) {}

    bool Make(std::string* error) const;
    // KIND is "documents" or "resources"; ID a valid storage id.
    bool Write(const char* kind, const std::string& id, const CatalogEntry& entry, std::string* error) const;
    std::optional<CatalogEntry> Read(const char* kind, const std::string& id) const;
    void Remove(const char* kind, const std::string& id) const;

    // TIME as in CatalogEntry::created, from milliseconds since 1970 (UTC).
    static std::string TimeText(long long millisecondsSinceEpoch);

private:
    std::string PathOf(const char* kind, const std::string& id) const;

    std::string folder;
};

}  // namespace DornavelService
