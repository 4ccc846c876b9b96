// Fuzz target: the project file reader on any text. It answers a project or an error that names
// the fault, and a project it read writes back to a text that reads back to the same text.
#include "Emulator.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Emulator::Project project;
    std::string error;
    if (!Emulator::ParseProjectText(text, &project, &error)) {
        if (error.empty())
            std::abort();  // a refusal must say why
        return 0;
    }
    const std::string written = Emulator::WriteProjectText(project);
    Emulator::Project again;
    if (!Emulator::ParseProjectText(written, &again, &error) || Emulator::WriteProjectText(again) != written)
        std::abort();
    return 0;
}
