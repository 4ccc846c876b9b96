// Small helpers of the IFC tests: products and models in one line, files as text, box checks.
#pragma once

#include "Ifc/IfcModel.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace IfcTesting {

Emulator::Ifc::Product MakeProduct(const std::string& globalId, const std::string& entity, const std::string& name,
                                   std::optional<Emulator::Ifc::Box> box);

// A GlobalId distinct for each n.
std::string TestGlobalId(int n);

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// The shared test house, or the empty text when it is absent (tests skip then).
std::string FzkHousePath();

// Each of the six numbers within `tolerance`.
::testing::AssertionResult BoxNear(const std::optional<Emulator::Ifc::Box>& actual,
                                   const std::optional<Emulator::Ifc::Box>& expected, double tolerance);

}  // namespace IfcTesting

namespace Emulator::Ifc {
// For assertion messages.
std::ostream& operator<<(std::ostream& out, const Box& box);
}  // namespace Emulator::Ifc
