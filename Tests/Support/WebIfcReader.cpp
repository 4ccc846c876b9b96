// web-ifc run by Node.js.
#include "WebIfcReader.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace WebIfcTesting {

namespace {

// Reads an IFC file with a Node.js script and returns its products as JSON for comparison in
// tests. WebIfcAvailable should be asked first, since WebIfcProducts fails the test when the
// script cannot run. Output and errors pass through two files in the scratch folder, which later
// calls with that folder overwrite.
const std::string Tools = std::string(DORNAVEL_SOURCE_DIR) + "/Tests/Tools";

// Makes one shell word of any text: a quote closes the string, adds an escaped quote and reopens
// it, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace

bool WebIfcAvailable(std::string* why)
{
    if (std::system("command -v node >/dev/null 2>&1") != 0) {
        *why = "Node.js (node) is not installed: the independent reader web-ifc cannot run";
        return false;
    }
    if (!std::filesystem::exists(Tools + "/node_modules/web-ifc")) {
        *why = "web-ifc is not installed in Tests/Tools: run scripts/setup.sh (npm ci there)";
        return false;
    }
    return true;
}

std::map<std::string, nlohmann::json> WebIfcProducts(const std::string& file, const std::string& scratchFolder)
{
    const std::string output = scratchFolder + "/web-ifc.json";
    const std::string errors = scratchFolder + "/web-ifc.err";
    const std::string command = "node " + Quoted(Tools + "/web-ifc-products.js") + " " + Quoted(file) + " >" +
                                Quoted(output) + " 2>" + Quoted(errors);
    const int status = std::system(command.c_str());
    // A non-fatal check, so the function goes on and returns an empty map after recording the
    // command and its error output.
    EXPECT_EQ(status, 0) << command << "\n" << ReadText(errors);
    std::map<std::string, nlohmann::json> products;
    if (status != 0)
        return products;
    const nlohmann::json result = nlohmann::json::parse(ReadText(output));
    const std::set<std::string> notTaken = {"IfcSite",           "IfcBuilding",       "IfcBuildingStorey",
                                            "IfcOpeningElement", "IfcVirtualElement", "IfcAnnotation"};
    for (const nlohmann::json& product : result["products"]) {
        // Types are compared exactly, and a repeated GlobalId keeps the last product.
        if (notTaken.count(product["type"].get<std::string>()) == 0)
            products[product["globalId"].get<std::string>()] = product;
    }
    return products;
}

}  // namespace WebIfcTesting
