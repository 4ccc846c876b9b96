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

// One simple entity instance of a data section: "#id=TYPE(arguments);".
struct StepInstance {
    long id = 0;
    std::string_view type;       // upper case, as written
    std::string_view arguments;  // the text inside the outermost parentheses
    std::size_t line = 0;        // where the instance begins, from 1
};

// Checks that `text` is a whole STEP file: "ISO-10303-21;", a header section naming the schema,
// data sections of well-formed instances, and "END-ISO-10303-21;". Calls `onInstance` for each
// simple instance (complex instances, "#id=(A()B());", are checked but not handed over). False,
// with the reason in *error, for a file that is empty, not a STEP file, or truncated.
bool ScanStepFile(std::string_view text, std::string* schema,
                  const std::function<void(const StepInstance&)>& onInstance, std::string* error);

// The first `count` top-level arguments of an argument list (fewer when it has fewer), each
// without the white space around it. Strings, comments and nested lists are kept whole.
std::vector<std::string_view> SplitStepArguments(std::string_view arguments, std::size_t count);

}  // namespace Emulator::Ifc
