// The host's JSON framework: a tree of values, a parser and a writer. Objects keep the order in
// which members were added. Implemented by the host over nlohmann::ordered_json.
#pragma once

#include "GSRoot.hpp"

namespace JSON {

class Value;
using ValueRef = GS::Ref<Value, GS::Counter>;

class GS_EXPORT Value {
public:
    enum Type { NullType, BoolType, NumberType, StringType, ArrayType, ObjectType };
    virtual ~Value();
    virtual Type GetType() const = 0;
};

class GS_EXPORT NullValue : public Value {
public:
    Type GetType() const override { return NullType; }
};

class GS_EXPORT BoolValue : public Value {
public:
    explicit BoolValue(bool value) : value(value) {}
    Type GetType() const override { return BoolType; }
    bool Get() const { return value; }

private:
    bool value;
};

// A number keeps whether it was written as an integer, so integers are written without a point.
class GS_EXPORT NumberValue : public Value {
public:
    explicit NumberValue(double value) : value(value), integral(false) {}
    explicit NumberValue(Int64 value) : value(double(value)), intValue(value), integral(true) {}
    explicit NumberValue(Int32 value) : NumberValue(Int64(value)) {}
    Type GetType() const override { return NumberType; }
    double Get() const { return value; }
    Int64 GetInteger() const { return integral ? intValue : Int64(value); }
    bool IsInteger() const { return integral; }

private:
    double value;
    Int64 intValue = 0;
    bool integral;
};

class GS_EXPORT StringValue : public Value {
public:
    explicit StringValue(const GS::UniString& value) : value(value) {}
    Type GetType() const override { return StringType; }
    const GS::UniString& Get() const { return value; }

private:
    GS::UniString value;
};

class GS_EXPORT ArrayValue : public Value {
public:
    Type GetType() const override { return ArrayType; }
    void AddValue(const ValueRef& value) { items.Push(value); }
    USize GetSize() const { return items.GetSize(); }
    // Raises IndexOutOfRangeException.
    ValueRef GetValue(UIndex index) const { return items[index]; }
    const GS::Array<ValueRef>& GetItems() const { return items; }

private:
    GS::Array<ValueRef> items;
};

class GS_EXPORT ObjectValue : public Value {
public:
    Type GetType() const override { return ObjectType; }
    // Adds a member; a key that is already there is replaced in place.
    void AddValue(const GS::UniString& key, const ValueRef& value);
    // 8-bit text in the host's default character code.
    void Add(const GS::UniString& key, const char* value);
    void Add(const GS::UniString& key, const GS::UniString& value);
    void Add(const GS::UniString& key, double value);
    void Add(const GS::UniString& key, Int32 value);
    void Add(const GS::UniString& key, bool value);
    bool Contains(const GS::UniString& key) const;
    // Empty reference when the key is missing.
    ValueRef Get(const GS::UniString& key) const;
    const GS::Array<std::pair<GS::UniString, ValueRef>>& GetMembers() const { return members; }

private:
    GS::Array<std::pair<GS::UniString, ValueRef>> members;
};

// Parses a JSON text. On malformed text Parse returns an error and an empty reference.
class GS_EXPORT JDOMStringParser {
public:
    GSErrCode Parse(const GS::UniString& text, ValueRef* result) const;
    GSErrCode Parse(const std::string& utf8, ValueRef* result) const;
};

// Writes a value as JSON text. indent false writes compact text without white space; the
// integer is the nesting depth the writer accepts (deeper values fail with an error).
class GS_EXPORT JDOMStringWriter {
public:
    JDOMStringWriter(bool indent, Int32 maxDepth) : indent(indent), maxDepth(maxDepth) {}
    GSErrCode Write(const ValueRef& value, GS::UniString* text) const;
    GSErrCode Write(const Value& value, GS::UniString* text) const;

private:
    bool indent;
    Int32 maxDepth;
};

}  // namespace JSON
