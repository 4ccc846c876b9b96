// The host's input/output framework: file locations, names, files, folders, the file-system
// operations and the folder tree enumerator. Implemented by the host (the emulator's frameworks).
#pragma once

#include "GSRoot.hpp"

namespace IO {

// One name inside a folder (name and extension, no path separator).
class GS_EXPORT Name {
public:
    Name() = default;
    Name(const GS::UniString& name) : name(name) {}
    Name(const char* name) : name(name) {}

    const GS::UniString& ToString() const { return name; }
    GSErrCode GetExtension(GS::UniString* extension) const;
    bool IsEmpty() const { return name.IsEmpty(); }
    bool operator==(const Name& other) const { return name == other.name; }

private:
    GS::UniString name;
};

// An absolute path in the file system. An empty location names nothing; appending to it fails.
class GS_EXPORT Location {
public:
    Location() = default;
    explicit Location(const GS::UniString& path);

    GSErrCode ToPath(GS::UniString* path) const;
    GS::UniString ToDisplayText() const { return path; }
    // NoError when the location is a legal path of the native file system (absolute, without a
    // zero character); an error otherwise, also for the empty location.
    GSErrCode GetStatus() const;
    // The location as a "file://" URL, its path's UTF-8 bytes percent-encoded where a URL path
    // needs it. Fails for a location that is not legal.
    GSErrCode ToURL(GS::UniString* url) const;
    bool IsEmpty() const { return path.IsEmpty(); }
    // Appends one more path component. Fails on an empty location or a name with a "/".
    GSErrCode AppendToLocal(const Name& name);
    GSErrCode DeleteLastLocalName();
    GSErrCode GetLastLocalName(Name* name) const;
    Location GetParent() const;
    bool operator==(const Location& other) const { return path == other.path; }
    bool operator!=(const Location& other) const { return path != other.path; }

private:
    GS::UniString path;  // without a trailing "/" (except for the root)
};

// A file opened for reading or writing whole.
class GS_EXPORT File {
public:
    enum OpenMode { ReadMode, WriteEmptyMode, AppendMode };
    enum OnNotFound { Fail, Create };

    explicit File(const Location& location, OnNotFound onNotFound = Fail);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    GSErrCode GetStatus() const { return status; }
    GSErrCode Open(OpenMode mode);
    GSErrCode Close();
    GSErrCode GetDataLength(UInt64* length) const;
    GSErrCode ReadBin(char* buffer, USize count, USize* read = nullptr);
    GSErrCode WriteBin(const char* buffer, USize count);
    GSErrCode ReadAll(std::string* content);
    GSErrCode WriteAll(const std::string& content);

private:
    Location location;
    GSErrCode status = NoError;
    void* handle = nullptr;  // FILE*
};

class GS_EXPORT Folder {
public:
    enum OnNotFound { Fail, Create };

    explicit Folder(const Location& location, OnNotFound onNotFound = Fail);
    GSErrCode GetStatus() const { return status; }
    const Location& GetLocation() const { return location; }
    // Names of the direct entries, sorted.
    GSErrCode Enumerate(GS::Array<Name>* entries) const;

private:
    Location location;
    GSErrCode status = NoError;
};

// File-system operations, through the host's single object IO::fileSystem.
class GS_EXPORT FileSystem {
public:
    enum ItemType { NotFound, File, Folder };

    // Move, Rename and Copy onto an item (file or folder) that exists already: refused, nothing
    // changed. Replacing an item takes a Delete first.
    static constexpr GSErrCode TargetExists = -2130575355;

    GSErrCode CreateFolder(const Location& location) const;
    // Creates the folder and every missing parent; an existing folder is success.
    GSErrCode CreateFolderTree(const Location& location) const;
    // Deletes a file or a folder with everything in it; a missing item is not an error.
    GSErrCode Delete(const Location& location) const;
    // A file, or a folder with everything in it, to `to`, which must not exist (TargetExists).
    GSErrCode Copy(const Location& from, const Location& to) const;
    // A file or a folder to `to`, which must not exist (TargetExists).
    GSErrCode Move(const Location& from, const Location& to) const;
    // Move within the item's folder; an item of the new name must not exist (TargetExists).
    GSErrCode Rename(const Location& location, const Name& newName) const;
    ItemType GetItemType(const Location& location) const;
    bool Contains(const Location& location) const { return GetItemType(location) != NotFound; }
};

GS_EXPORT extern const FileSystem fileSystem;

// Walks a folder tree depth first, files and folders of a folder in name order; every folder found
// is entered. FileFound and FolderFound answer true to go on; false ends the whole walk, and DoIt
// then answers NoError. GetCurrentParent() is the folder whose entry is being reported.
class GS_EXPORT TreeEnumerator {
public:
    virtual ~TreeEnumerator();
    GSErrCode DoIt(const Location& root);

protected:
    virtual bool FileFound(const Name& name) = 0;
    virtual bool FolderFound(const Name& name);
    const Location& GetCurrentParent() const { return currentParent; }

private:
    GSErrCode Walk(const Location& folder);
    Location currentParent;
};

}  // namespace IO

// The host's file type manager: named managers register file types (by extension) in groups; the
// file dialogs filter by these types. Types are the host's, whichever manager registered them.
namespace FTM {

using TypeID = UInt32;
using GroupID = UInt32;
constexpr TypeID UnknownType = 0;

// A file type as described by its registrant: a description text, its extensions (separated by
// ";" when several) and the Mac type and creator codes (0: none).
class GS_EXPORT FileType {
public:
    FileType(const char* description, const char* extensions, UInt32 macType, UInt32 macCreator)
        : description(description == nullptr ? "" : description), extensions(extensions == nullptr ? "" : extensions),
          macType(macType), macCreator(macCreator)
    {
    }
    const GS::UniString& GetDescription() const { return description; }
    const GS::UniString& GetExtensions() const { return extensions; }
    UInt32 GetMacType() const { return macType; }
    UInt32 GetMacCreator() const { return macCreator; }

private:
    GS::UniString description;
    GS::UniString extensions;
    UInt32 macType;
    UInt32 macCreator;
};

// Main thread.
class GS_EXPORT FileTypeManager {
public:
    explicit FileTypeManager(const char* name);
    const GS::UniString& GetName() const { return name; }

    // The group every manager has.
    static GroupID GetRootGroup();
    // The type of `group` with the same extensions, Mac type and creator; UnknownType when none.
    TypeID FindMatchingTypeInGroup(const FileType& type, GroupID group) const;
    // Registers the type in `group`; UnknownType when the host refuses it (no extension).
    TypeID AddType(const FileType& type, GroupID group);

private:
    GS::UniString name;
};

}  // namespace FTM
