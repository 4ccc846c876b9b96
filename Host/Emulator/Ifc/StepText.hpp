// The text of STEP exchange files (ISO 10303-21), which IFC files are: string literals both ways,
// and one pass over a file that checks its structure, names its schema and hands over each entity
// instance of its data sections. IFC++ mishandles escaped and non-ASCII strings and loads a
// truncated file without a word, so the library does both itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Emulator::Ifc {

// The STEP string literal of a UTF-8 text, quotes included. Printable ASCII stays as it is (the
// quote and the backslash doubled); every other character is written in hexadecimal, in runs of
// \X2\ within the Basic Multilingual Plane and of \X4\ beyond it, so the file is plain ASCII.
// Bytes that are not UTF-8 become U+FFFD.
std::string EncodeStepString(std::string_view utf8);

// The UTF-8 text of a STEP string literal, quotes included: '' and \\, \S\ with the code page
// of \P?\ (ISO 8859-1 by default), \X\hh, \X2\ (UTF-16, pairs of surrogates joined), \X4\, and
// raw UTF-8 (bytes that are not UTF-8 are read as ISO 8859-1). An escape that is not well formed
// is kept as it stands.
std::string DecodeStepString(std::string_view literal);

// One entity instance of a data section: "#id=TYPE(arguments);", or a complex one,
// "#id=(A(...)B(...));".
struct StepInstance {
    long id = 0;
    std::string_view type;       // upper case, as written; empty for a complex instance
    std::string_view arguments;  // the text inside the outermost parentheses
    std::size_t line = 0;        // where the instance begins, from 1
    bool complex = false;
    std::string_view statement;  // the whole instance, from "#" to its ";"
};

// A statement of a data section that cannot be read as an entity instance: not of the form of
// one, or holding a string that ends inside an escape (readers differ on where such a string
// ends, and so on where the instance does).
struct StepUnreadable {
    long id = 0;           // 0 when the statement names none
    std::size_t line = 0;  // where it begins, from 1
    std::string reason;
    std::string_view statement;  // from its first character to its ";"
};

// Checks that `text` is a whole STEP file: "ISO-10303-21;", a header section naming the schema,
// data sections of entity instances, and "END-ISO-10303-21;". Calls `onInstance` for each
// instance, simple and complex. A statement of a data section that is no readable instance goes
// to `onUnreadable` and the scan goes on; without `onUnreadable` it makes the scan fail. False,
// with the reason in *error, for a file that is empty, not a STEP file, or truncated.
bool ScanStepFile(std::string_view text, std::string* schema,
                  const std::function<void(const StepInstance&)>& onInstance, std::string* error,
                  const std::function<void(const StepUnreadable&)>& onUnreadable = nullptr);

// The ids an argument list refers to ("#n" outside strings and comments), in order.
void CollectStepReferences(std::string_view arguments, std::vector<long>* ids);

// The longest chain of references among a file's instances: each instance added with the ids its
// arguments refer to. A reference to an id not added ends a chain, and so does one back into the
// chain being followed (a cycle). Iterative: a chain of any length is measured without recursion.
class StepReferenceDepth {
public:
    void Add(long id, const std::vector<long>& references);
    // The number of instances in the longest chain (0 for none added), and the id it starts at.
    std::size_t Longest(long* start) const;

private:
    std::vector<long> ids;          // in the order added
    std::vector<std::size_t> ends;  // ends[i]: where instance i's references end in `references`
    std::vector<long> references;
};

// The first `count` top-level arguments of an argument list (fewer when it has fewer), each
// without the white space around it. Strings, comments and nested lists are kept whole.
std::vector<std::string_view> SplitStepArguments(std::string_view arguments, std::size_t count);

}  // namespace Emulator::Ifc
