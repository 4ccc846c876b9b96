// IO::Name and IO::Location: names inside a folder and absolute paths held as texts.
#include "InputOutput.hpp"

#include <string>

namespace IO {

namespace {

// Handles paths purely as text, without asking the file system whether anything exists. The
// constructor drops trailing separators, and the methods that split off the last name count on
// that: the text after the last separator is then the name itself. The empty path stands for no
// location and "/" for the root, and neither has a last name to read or delete.
const GS::UniString Separator("/");

GS::UniString WithoutTrailingSeparators(GS::UniString path)
{
    // The length test keeps the root: "/a//" becomes "/a", but "///" stops at "/".
    while (path.GetLength() > 1 && path.EndsWith(Separator))
        path = path.GetPrefix(path.GetLength() - 1);
    return path;
}

}  // namespace

// The extension is the text after the last ".", empty when there is none or the name starts
// with its only ".".
GSErrCode Name::GetExtension(GS::UniString* extension) const
{
    if (extension == nullptr)
        return Error;
    UIndex dot = name.FindLast(".");
    // "a.tar.gz" gives "gz" and ".profile" gives an empty text. For "name." the substring starts
    // at the end of the text, which GetSubstring answers with an empty text too.
    if (dot == MaxUIndex || dot == 0)
        *extension = GS::UniString();
    else
        *extension = name.GetSubstring(dot + 1, name.GetLength() - dot - 1);
    return NoError;
}

Location::Location(const GS::UniString& path) : path(WithoutTrailingSeparators(path)) {}

GSErrCode Location::ToPath(GS::UniString* result) const
{
    if (result == nullptr || path.IsEmpty())
        return Error;
    *result = path;
    return NoError;
}

GSErrCode Location::GetStatus() const
{
    // Only an absolute path passes; an empty one fails here as well.
    if (!path.BeginsWith(Separator))
        return Error;
    for (UIndex i = 0; i < path.GetLength(); ++i) {
        if (path[i] == u'\0')
            return Error;
    }
    return NoError;
}

GSErrCode Location::ToURL(GS::UniString* url) const
{
    if (url == nullptr || GetStatus() != NoError)
        return Error;
    static const char Hex[] = "0123456789ABCDEF";
    std::string text = "file://";
    // The bytes must be unsigned, as their upper half indexes Hex below. A space becomes %20, and
    // "é", two bytes in UTF-8, becomes %C3%A9.
    for (unsigned char byte : path.ToUtf8()) {
        // The unreserved characters and the path's separators stay; everything else is %XX.
        const bool letterOrDigit =
            (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
        if (letterOrDigit || byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/') {
            text += char(byte);
        } else {
            text += '%';
            text += Hex[byte >> 4];
            text += Hex[byte & 0x0F];
        }
    }
    *url = GS::UniString(text);
    return NoError;
}

GSErrCode Location::AppendToLocal(const Name& name)
{
    const GS::UniString& text = name.ToString();
    // A name must lead exactly one level down, so separators, "." and ".." are refused.
    if (path.IsEmpty() || text.IsEmpty() || text.Contains(Separator) || text == "." || text == "..")
        return Error;
    // The root already ends with its separator: "/" and "a" give "/a", not "//a".
    if (!path.EndsWith(Separator))
        path += Separator;
    path += text;
    return NoError;
}

GSErrCode Location::DeleteLastLocalName()
{
    if (path.IsEmpty() || path == Separator)
        return Error;
    UIndex slash = path.FindLast(Separator);
    // "a" leaves an empty path, "/a" leaves the root and "/a/b" leaves "/a".
    if (slash == MaxUIndex)
        path.Clear();
    else if (slash == 0)
        path = Separator;
    else
        path = path.GetPrefix(slash);
    return NoError;
}

GSErrCode Location::GetLastLocalName(Name* name) const
{
    if (name == nullptr || path.IsEmpty() || path == Separator)
        return Error;
    UIndex slash = path.FindLast(Separator);
    UIndex start = slash == MaxUIndex ? 0 : slash + 1;
    *name = Name(path.GetSubstring(start, path.GetLength() - start));
    return NoError;
}

Location Location::GetParent() const
{
    Location parent = *this;
    // The root and an empty path have no parent, so the answer is an empty Location.
    if (parent.DeleteLastLocalName() != NoError)
        return Location();
    return parent;
}

}  // namespace IO
