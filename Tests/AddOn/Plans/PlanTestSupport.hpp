// The fixture of the plan tests: the add-on with its palette on a host whose project has a few
// elements, and short ways to read what a plan call saved.
#pragma once

#include "AddOnFixture.hpp"
#include "DrawingTestSupport.hpp"

#include <string>
#include <vector>

namespace PlanTesting {

class PlanTest : public AddOnTesting::AddOnTest {
protected:
    // Three walls E1..E3 in a row; the floor plan in front; the 2D windows 500 x 400 pixels.
    void SetUp() override;

    // "Create2dPlan" as the page calls it; the path it answered ("" for none).
    std::string CreatePlan(int planType);
    // The arguments of every logged call of `operation`, in order.
    std::vector<std::string> ArgumentsOf(const std::string& operation) const;
    // The names of the files in the host's temporary folder, sorted.
    std::vector<std::string> TemporaryFiles() const;
    std::string TemporaryPath(const std::string& name) const { return tempRoot->Path() + "/" + name; }
};

// True when `name` is a plan file name made from the time of saving with `extension` (".pdf"),
// numbered ("-2", ...) when it is not the first plan of its second.
bool IsTimeStampedName(const std::string& name, const std::string& extension);
std::string FileName(const std::string& path);

}  // namespace PlanTesting
