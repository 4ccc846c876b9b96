// IO::File over the C library's FILE streams. Opening, writing and closing pass the host's
// entrance (logged, open to injected faults); reads do not, since they change nothing.
#include "InputOutput.hpp"

#include "Application/Host.hpp"

#include <cstdio>
#include <sys/stat.h>

namespace IO {

namespace {

// A File keeps a location, a status set at construction and at most one open stream, held as an
// untyped handle. Open sets the handle, ReadBin and WriteBin work on it from its current position,
// and Close clears it, so Open has to succeed before either can. ReadAll and WriteAll run that
// whole sequence themselves, closing a stream that was already open.
bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::FILE* Stream(void* handle)
{
    return static_cast<std::FILE*>(handle);
}

const char* ModeName(File::OpenMode mode)
{
    switch (mode) {
    case File::ReadMode:
        return "read";
    case File::WriteEmptyMode:
        return "write empty";
    case File::AppendMode:
        return "append";
    }
    return "?";
}

}  // namespace

// With Fail, a missing file is an error status; with Create, opening for writing creates it.
File::File(const Location& location, OnNotFound onNotFound) : location(location)
{
    GS::UniString path;
    if (location.ToPath(&path) != NoError) {
        status = Error;
        return;
    }
    if (onNotFound == Fail && !IsRegularFile(path.ToUtf8()))
        status = Error;
}

File::~File()
{
    Close();
}

GSErrCode File::Open(OpenMode mode)
{
    if (GSErrCode err = Emulator::Host::Get().Enter("IO::File::Open", std::string(ModeName(mode)) + ", " +
                                                                          location.ToDisplayText().ToUtf8()))
        return err;
    // The constructor's status stays: a file found missing then is refused here even if it has
    // appeared since.
    if (status != NoError)
        return status;
    // One object holds one stream, so reopening closes the old one first, which is a host call of
    // its own.
    Close();
    GS::UniString path;
    if (location.ToPath(&path) != NoError)
        return Error;
    // "wb" empties an existing file as soon as it opens; "ab" puts each write at the end.
    const char* modeText = mode == ReadMode ? "rb" : mode == WriteEmptyMode ? "wb" : "ab";
    handle = std::fopen(path.ToUtf8().c_str(), modeText);
    return handle != nullptr ? NoError : Error;
}

GSErrCode File::Close()
{
    if (handle == nullptr)
        return NoError;
    // The stream is closed also when the host answers a fault, so that no handle is left open.
    const GSErrCode entered = Emulator::Host::Get().Enter("IO::File::Close", location.ToDisplayText().ToUtf8());
    // fclose gives up the stream even when it fails, so the handle is cleared whatever the result.
    int result = std::fclose(Stream(handle));
    handle = nullptr;
    if (entered != NoError)
        return entered;
    return result == 0 ? NoError : Error;
}

GSErrCode File::GetDataLength(UInt64* length) const
{
    if (length == nullptr)
        return Error;
    GS::UniString path;
    if (location.ToPath(&path) != NoError)
        return Error;
    // stat sees only what has reached the file, so bytes still buffered in the stream are flushed
    // first.
    if (handle != nullptr)
        std::fflush(Stream(handle));
    struct stat info {};
    if (::stat(path.ToUtf8().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return Error;
    *length = UInt64(info.st_size);
    return NoError;
}

// Reaching the end is no error: with 10 bytes left, asking for 16 sets *read to 10 and answers
// NoError.
GSErrCode File::ReadBin(char* buffer, USize count, USize* read)
{
    if (read != nullptr)
        *read = 0;
    if (handle == nullptr || (buffer == nullptr && count > 0))
        return Error;
    std::size_t got = std::fread(buffer, 1, count, Stream(handle));
    if (read != nullptr)
        *read = USize(got);
    if (got < count && std::ferror(Stream(handle)))
        return Error;
    // Without a place to say how much was read, a short read is an error.
    if (got < count && read == nullptr)
        return Error;
    return NoError;
}

GSErrCode File::WriteBin(const char* buffer, USize count)
{
    if (GSErrCode err = Emulator::Host::Get().Enter("IO::File::WriteBin", location.ToDisplayText().ToUtf8() + ", " +
                                                                              std::to_string(count) + " bytes"))
        return err;
    if (handle == nullptr || (buffer == nullptr && count > 0))
        return Error;
    // Accepted bytes may still sit in the stream's buffer; a failure to write them out can first
    // show in Close.
    return std::fwrite(buffer, 1, count, Stream(handle)) == count ? NoError : Error;
}

// *content is replaced only after a complete read and keeps its old value on failure.
GSErrCode File::ReadAll(std::string* content)
{
    if (content == nullptr)
        return Error;
    GSErrCode err = Open(ReadMode);
    if (err != NoError)
        return err;
    std::string data;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), Stream(handle))) > 0)
        data.append(chunk, got);
    // Asked before Close, which clears the handle.
    bool failed = std::ferror(Stream(handle)) != 0;
    Close();
    if (failed)
        return Error;
    *content = std::move(data);
    return NoError;
}

GSErrCode File::WriteAll(const std::string& content)
{
    GSErrCode err = Open(WriteEmptyMode);
    if (err != NoError)
        return err;
    err = WriteBin(content.data(), USize(content.size()));
    GSErrCode closeErr = Close();
    // The write's error wins; otherwise Close decides, since it flushes the last bytes.
    return err != NoError ? err : closeErr;
}

}  // namespace IO
