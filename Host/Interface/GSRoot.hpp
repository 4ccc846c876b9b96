// The host's root framework: basic types, exceptions, Unicode text, containers, GUIDs, counted
// references, threads and time. Implemented by the host (the emulator's framework library).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#define GS_EXPORT __attribute__((visibility("default")))

using Int8 = std::int8_t;
using UInt8 = std::uint8_t;
using Int16 = std::int16_t;
using UInt16 = std::uint16_t;
using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using UIndex = UInt32;
using USize = UInt32;
using GSErrCode = Int32;
using GSFlags = UInt32;
using GSType = UInt32;
using GSTime = Int64;
using GSPtr = char*;
using GSHandle = char**;
using GSResModule = Int32;
using GSResID = Int16;

constexpr GSErrCode NoError = 0;
constexpr GSErrCode Error = -1;
constexpr UIndex MaxUIndex = 0xFFFFFFFFu;

// Four-character codes of the host's dispatcher families ('APPL', 'GP3D', ...).
constexpr GSType FourCC(const char (&code)[5])
{
    return (GSType(UInt8(code[0])) << 24) | (GSType(UInt8(code[1])) << 16) | (GSType(UInt8(code[2])) << 8) |
           GSType(UInt8(code[3]));
}

namespace GS {

using IntPtr = std::intptr_t;

// The framework's exceptions. They derive from std::exception so that one catch at the script
// bridge stops all of them; GetMessage() is the text the host shows for them.
class GS_EXPORT Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    const char* GetMessage() const { return what(); }
};

class GS_EXPORT ClassCastException : public Exception {
public:
    ClassCastException() : Exception("Bad cast.") {}
};

class GS_EXPORT NullReferenceException : public Exception {
public:
    NullReferenceException() : Exception("Null reference.") {}
};

class GS_EXPORT IllegalReferenceException : public Exception {
public:
    IllegalReferenceException() : Exception("Illegal reference.") {}
};

class GS_EXPORT IndexOutOfRangeException : public Exception {
public:
    IndexOutOfRangeException() : Exception("Index out of range.") {}
};

enum GSCharCode { CC_Default = 0, CC_UTF8 = 1 };

// Unicode text in UTF-16 units, like the host's own. A text whose units are all ASCII (names,
// paths, JSON, IFC files) is held one byte per unit, any other as UTF-16; the form follows from the
// text alone, so equal texts are always held alike. 8-bit text in and out is UTF-8, the host's
// default character code here; malformed input bytes and lone surrogates become U+FFFD.
class GS_EXPORT UniString {
public:
    // The temporary 8-bit form of a text, alive as long as this object.
    class CStr {
    public:
        explicit CStr(std::string text) : text(std::move(text)) {}
        const char* Get() const { return text.c_str(); }
        const std::string& ToString() const { return text; }
        operator const char*() const { return text.c_str(); }

    private:
        std::string text;
    };

    UniString() = default;
    UniString(const char* utf8, GSCharCode charCode = CC_UTF8);
    UniString(const std::string& utf8, GSCharCode charCode = CC_UTF8);
    // Takes the bytes over without copying them when they are all ASCII.
    UniString(std::string&& utf8, GSCharCode charCode = CC_UTF8);
    UniString(const char16_t* utf16);
    explicit UniString(std::u16string utf16);

    CStr ToCStr(GSCharCode = CC_UTF8) const { return CStr(ToUtf8()); }
    std::string ToUtf8() const;
    std::u16string ToUtf16() const;
    // The text's own bytes when all its units are ASCII (then they are its UTF-8 too), else null:
    // for writers that would copy a large text only to read it.
    const std::string* GetAscii() const { return std::get_if<std::string>(&text); }
    // The text's own units when it is not all ASCII, else null.
    const std::u16string* GetWide() const { return std::get_if<std::u16string>(&text); }

    USize GetLength() const;
    bool IsEmpty() const { return GetLength() == 0; }
    void Clear() { text = std::string(); }
    char16_t operator[](UIndex index) const;

    UniString& Append(const UniString& other);
    UniString& operator+=(const UniString& other) { return Append(other); }
    UniString& operator+=(const char* utf8) { return Append(UniString(utf8)); }
    friend UniString operator+(UniString left, const UniString& right) { return left.Append(right); }
    friend UniString operator+(UniString left, const char* right) { return left.Append(UniString(right)); }
    friend UniString operator+(const char* left, const UniString& right) { return UniString(left).Append(right); }

    // MaxUIndex when not found.
    UIndex FindFirst(const UniString& what, UIndex from = 0) const;
    UIndex FindLast(const UniString& what) const;
    bool Contains(const UniString& what) const { return FindFirst(what) != MaxUIndex; }
    bool BeginsWith(const UniString& prefix) const;
    bool EndsWith(const UniString& suffix) const;
    UniString GetSubstring(UIndex from, USize length) const;
    UniString GetPrefix(USize length) const { return GetSubstring(0, length); }
    UniString GetSuffix(USize length) const;
    // Replaces every occurrence; returns how many were replaced.
    USize ReplaceAll(const UniString& what, const UniString& with);
    UniString ToLowerCase() const;
    UniString ToUpperCase() const;

    // Texts are equal when their units are; they order by their units.
    bool operator==(const UniString& other) const { return text == other.text; }
    bool operator!=(const UniString& other) const { return text != other.text; }
    bool operator<(const UniString& other) const;
    bool IsEqual(const UniString& other) const { return text == other.text; }

    // The hash of the UTF-16 units, whichever form holds them.
    std::size_t GetHashValue() const;

private:
    std::variant<std::string, std::u16string> text;
};

// Host's hash of texts for hash tables.
struct UniStringHash {
    std::size_t operator()(const UniString& text) const { return text.GetHashValue(); }
};

// An ordered growable array. Indexing out of range raises IndexOutOfRangeException.
template <typename T>
class Array {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Array() = default;
    Array(std::initializer_list<T> items) : items(items) {}
    explicit Array(std::vector<T> items) : items(std::move(items)) {}

    void Push(const T& item) { items.push_back(item); }
    void Push(T&& item) { items.push_back(std::move(item)); }
    void Append(const Array& other) { items.insert(items.end(), other.items.begin(), other.items.end()); }
    void Insert(UIndex index, const T& item)
    {
        if (index > items.size())
            throw IndexOutOfRangeException();
        items.insert(items.begin() + index, item);
    }
    void Delete(UIndex index)
    {
        CheckIndex(index);
        items.erase(items.begin() + index);
    }
    void Clear() { items.clear(); }
    void SetSize(USize size) { items.resize(size); }
    void EnsureCapacity(USize capacity) { items.reserve(capacity); }

    USize GetSize() const { return USize(items.size()); }
    bool IsEmpty() const { return items.empty(); }
    T& operator[](UIndex index)
    {
        CheckIndex(index);
        return items[index];
    }
    const T& operator[](UIndex index) const
    {
        CheckIndex(index);
        return items[index];
    }
    T& GetFirst() { return (*this)[0]; }
    const T& GetFirst() const { return (*this)[0]; }
    T& GetLast() { return (*this)[GetSize() - 1]; }
    const T& GetLast() const { return (*this)[GetSize() - 1]; }
    bool Contains(const T& item) const { return std::find(items.begin(), items.end(), item) != items.end(); }
    UIndex FindFirst(const T& item) const
    {
        auto it = std::find(items.begin(), items.end(), item);
        return it == items.end() ? MaxUIndex : UIndex(it - items.begin());
    }

    iterator begin() { return items.begin(); }
    iterator end() { return items.end(); }
    const_iterator begin() const { return items.begin(); }
    const_iterator end() const { return items.end(); }

    bool operator==(const Array& other) const { return items == other.items; }
    bool operator!=(const Array& other) const { return items != other.items; }

    const std::vector<T>& AsVector() const { return items; }

private:
    void CheckIndex(UIndex index) const
    {
        if (index >= items.size())
            throw IndexOutOfRangeException();
    }

    std::vector<T> items;
};

// A hash table. Get of a missing key raises IllegalReferenceException, as the host's does.
template <typename K, typename V, typename H = std::hash<K>>
class HashTable {
public:
    using Table = std::unordered_map<K, V, H>;
    using iterator = typename Table::iterator;
    using const_iterator = typename Table::const_iterator;

    bool Add(const K& key, const V& value) { return table.emplace(key, value).second; }
    void Put(const K& key, const V& value) { table[key] = value; }
    bool Delete(const K& key) { return table.erase(key) > 0; }
    void Clear() { table.clear(); }
    bool ContainsKey(const K& key) const { return table.find(key) != table.end(); }
    V& Get(const K& key)
    {
        auto it = table.find(key);
        if (it == table.end())
            throw IllegalReferenceException();
        return it->second;
    }
    const V& Get(const K& key) const
    {
        auto it = table.find(key);
        if (it == table.end())
            throw IllegalReferenceException();
        return it->second;
    }
    bool Get(const K& key, V* value) const
    {
        auto it = table.find(key);
        if (it == table.end())
            return false;
        *value = it->second;
        return true;
    }
    USize GetSize() const { return USize(table.size()); }
    bool IsEmpty() const { return table.empty(); }

    iterator begin() { return table.begin(); }
    iterator end() { return table.end(); }
    const_iterator begin() const { return table.begin(); }
    const_iterator end() const { return table.end(); }

private:
    Table table;
};

template <typename V>
using UniStringHashTable = HashTable<UniString, V, UniStringHash>;

// 128-bit GUID. Text form: 8-4-4-4-12 hexadecimal digits, upper case (the host's form); parsing
// accepts either case and optional surrounding braces.
class GS_EXPORT Guid {
public:
    Guid() = default;
    explicit Guid(const char* text) { ConvertFromString(text); }

    GSErrCode ConvertFromString(const char* text);
    GSErrCode ConvertFromString(const UniString& text) { return ConvertFromString(text.ToCStr().Get()); }
    UniString ToUniString() const;
    bool IsNull() const;
    void Clear() { bytes = {}; }
    static Guid Generate();

    // Bytes in the host's memory order: 32-bit, 16-bit and 16-bit fields little-endian, then the
    // last eight bytes as written.
    struct Bytes {
        UInt8 data[16] = {};
    };
    const Bytes& GetBytes() const { return bytes; }
    void SetBytes(const Bytes& newBytes) { bytes = newBytes; }

    bool operator==(const Guid& other) const;
    bool operator!=(const Guid& other) const { return !(*this == other); }

private:
    Bytes bytes;
};

class Counter {};

// Counted shared reference. operator-> and operator* on an empty reference raise
// NullReferenceException.
template <typename T, typename C = Counter>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* object) : ptr(object) {}
    template <typename U>
    Ref(const Ref<U, C>& other) : ptr(other.ToShared())
    {
    }
    explicit Ref(std::shared_ptr<T> shared) : ptr(std::move(shared)) {}

    T* operator->() const
    {
        if (!ptr)
            throw NullReferenceException();
        return ptr.get();
    }
    T& operator*() const
    {
        if (!ptr)
            throw NullReferenceException();
        return *ptr;
    }
    T* Get() const { return ptr.get(); }
    bool IsNull() const { return !ptr; }
    bool operator==(std::nullptr_t) const { return !ptr; }
    bool operator!=(std::nullptr_t) const { return bool(ptr); }
    bool operator==(const Ref& other) const { return ptr == other.ptr; }
    explicit operator bool() const { return bool(ptr); }
    long GetRefCount() const { return ptr.use_count(); }
    const std::shared_ptr<T>& ToShared() const { return ptr; }

private:
    std::shared_ptr<T> ptr;
};

// The single owner of an object on the heap; deletes it with itself.
template <typename T>
using Owner = std::unique_ptr<T>;

template <typename T, typename... Args>
Ref<T> NewRef(Args&&... args)
{
    return Ref<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

// Empty result when the object is not a T.
template <typename T, typename U, typename C>
Ref<T, C> DynamicCast(const Ref<U, C>& ref)
{
    return Ref<T, C>(std::dynamic_pointer_cast<T>(ref.ToShared()));
}

// Raises ClassCastException when the object is not a T; an empty reference stays empty.
template <typename T, typename U, typename C>
Ref<T, C> StaticCast(const Ref<U, C>& ref)
{
    if (ref.IsNull())
        return Ref<T, C>();
    auto cast = std::dynamic_pointer_cast<T>(ref.ToShared());
    if (!cast)
        throw ClassCastException();
    return Ref<T, C>(cast);
}

// The host's runnable interface: a thread calls Run() on its own thread.
class GS_EXPORT Runnable {
public:
    virtual ~Runnable();
    virtual void Run() = 0;
};

using RunnableTask = Ref<Runnable, Counter>;

// A named host thread. The task is kept alive by the thread until Run() has returned, also when
// the Thread object is destroyed first (the thread then runs on, detached).
class GS_EXPORT Thread {
public:
    enum State { NotStarted, Running, Finished };

    Thread(const RunnableTask& task, const UniString& name);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Start();
    void Join();
    State GetState() const;
    bool IsAlive() const { return GetState() == Running; }
    const UniString& GetName() const { return name; }

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
    UniString name;
};

// Text form of a number: shortest form that reads back as the same double, valid as a JSON
// number. Fails (false, empty buffer) for infinities, NaN and a buffer that is too small.
GS_EXPORT bool valuetostr(double value, char* buffer, USize bufferSize);
GS_EXPORT bool valuetostr(Int64 value, char* buffer, USize bufferSize);
GS_EXPORT UniString ValueToUniString(double value);
GS_EXPORT UniString ValueToUniString(Int64 value);

}  // namespace GS

namespace std {
template <>
struct hash<GS::UniString> {
    std::size_t operator()(const GS::UniString& text) const { return text.GetHashValue(); }
};
}  // namespace std

// Host time: milliseconds since 1970-01-01 UTC.
GS_EXPORT GSTime TIGetTime();
// ISO 8601 date and time in UTC, "YYYY-MM-DDThh:mm:ssZ"; withFraction adds ".mmm".
GS_EXPORT GS::UniString TIGetISO8601TimeString(GSTime time, bool withFraction);

// Host memory handles, released with BMKillHandle. The host counts live handles.
GS_EXPORT GSHandle BMAllocateHandle(Int32 size, Int32 flags, Int32 reserved);
GS_EXPORT GSErrCode BMKillHandle(GSHandle* handle);
GS_EXPORT Int32 BMGetHandleSize(GSHandle handle);
constexpr Int32 ALLOCATE_CLEAR = 1;
