// `make demo` as a test: scripts/demo.sh, run on a fresh output folder, prints the path of its
// index page last and leaves every picture and file that page names, each picture a real one of
// its kind (PNG or JPEG by its first bytes), the page's screenshots of the size asked for; the
// transfers' progress is seen in the page and in the console; the BCF step leaves its archive.
#include "HostFixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string LastLine(const std::string& text)
{
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    const std::size_t start = trimmed.rfind('\n');
    return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

// An address of the index page as the file name it stands for ("%20" is a blank).
std::string Decoded(const std::string& address)
{
    std::string name;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (address[i] == '%' && i + 2 < address.size()) {
            name += char(std::stoi(address.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            name += address[i];
        }
    }
    return name;
}

std::uint32_t BigEndian(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i)
        value = (value << 8) | std::uint8_t(bytes[i]);
    return value;
}

// A PNG file's size from its header chunk; false when the bytes are no PNG picture.
bool PngSize(const std::string& bytes, std::uint32_t* width, std::uint32_t* height)
{
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    *width = BigEndian(bytes, 16);
    *height = BigEndian(bytes, 20);
    return true;
}

bool IsJpeg(const std::string& bytes)
{
    return bytes.size() > 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
}

TEST(DemoEndToEnd, TheDemoLeavesEveryPictureItsIndexPageNamesAndPrintsThePagesPathLast)
{
    HostTesting::TemporaryFolder output("dornavel-demo-output");
    HostTesting::TemporaryFolder scratch("dornavel-demo-log");
    const std::string build = std::filesystem::path(DORNAVEL_BIN_DIR).parent_path().string();
    const std::string log = scratch / "demo.log";
    // A size of its own, to see that the screenshots follow it; never a window.
    const std::string command = "env -u HEADED DEMO_SIZE=420x640 DEMO_BCF_DATA='" +
                                std::string(DORNAVEL_SHARED_DATA_DIR) + "/bcf' bash '" +
                                std::string(DORNAVEL_SOURCE_DIR) + "/scripts/demo.sh' '" + build + "' '" +
                                output.Path() + "' >'" + log + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(log);
    const std::string said = ReadFile(log);
    const std::string index = output / "index.html";
    EXPECT_EQ(LastLine(said), index);

    const std::string page = ReadFile(index);
    const std::regex figure(R"re(<figure class="(screenshot|plan)"><a href="([^"]+)"><img src="([^"]+)")re");
    int screenshots = 0, pngs = 0, jpegs = 0;
    for (auto match = std::sregex_iterator(page.begin(), page.end(), figure); match != std::sregex_iterator();
         ++match) {
        const std::string kind = (*match)[1];
        const std::string name = Decoded((*match)[3]);
        SCOPED_TRACE(name);
        EXPECT_EQ((*match)[2], (*match)[3]) << "the picture links to itself";
        const std::string bytes = ReadFile(output / name);
        ASSERT_FALSE(bytes.empty()) << "named on the page, missing in the folder";
        const std::string extension = std::filesystem::path(name).extension().string();
        if (extension == ".png") {
            std::uint32_t width = 0, height = 0;
            ASSERT_TRUE(PngSize(bytes, &width, &height)) << "no PNG picture";
            EXPECT_GT(width, 0u);
            EXPECT_GT(height, 0u);
            if (kind == "screenshot") {
                EXPECT_EQ(width, 420u);
                EXPECT_EQ(height, 640u);
                ++screenshots;
            }
            ++pngs;
        } else {
            ASSERT_TRUE(extension == ".jpg" || extension == ".jpeg") << "a picture of another kind";
            EXPECT_TRUE(IsJpeg(bytes)) << "no JPEG picture";
            ++jpegs;
        }
    }
    // A screenshot a step of the page, and the pictures the run made: snapshots, published
    // documents and plans.
    EXPECT_GE(screenshots, 12);
    EXPECT_GE(pngs - screenshots, 5);
    EXPECT_EQ(jpegs, 1) << "the JPEG plan";

    // Progress as the add-on reports it: a bar in each published document's row, a bar for each
    // model held half-way by the service, and the console's jobs with the bytes and the rate.
    EXPECT_NE(said.find("Ground Floor Plan: bar done; Roof Plan: bar done; Section A-A: no bar"), std::string::npos);
    for (const char* model : {"Annex-V1", "SmallHouse-V1"}) {
        SCOPED_TRACE(model);
        EXPECT_TRUE(std::regex_search(said, std::regex(std::string(model) + R"(\.ifc[0-9.]+ K?B of [0-9.]+ KB)")))
            << "the page's bar of the download held half-way";
        EXPECT_TRUE(std::regex_search(said, std::regex("importModel " + std::string(model) +
                                                       R"(\.ifc on thread \w+: [1-9][0-9]* of [0-9]+ bytes, )"
                                                       R"([1-9][0-9]* bytes a second)")))
            << "the console's jobs";
    }

    // The BCF step: the case's snapshot and the host's 3D view after the restore shown, the saved
    // archive a zip whose summary holds the topic with the view added.
    for (const char* picture : {"14-topics.png", "14-bcf-case-snapshot.png", "15-bcf-host-3d-view.png"})
        EXPECT_NE(page.find("<img src=\"" + std::string(picture) + "\""), std::string::npos) << picture;
    EXPECT_EQ(ReadFile(output / "bcf/Clippingplane-reviewed.bcf").substr(0, 4), std::string("PK\x03\x04", 4));
    const std::string summary = ReadFile(output / "16-bcf-saved.txt");
    EXPECT_NE(summary.find("a BCF 3.0 archive"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Topic \"Clipping plane\""), std::string::npos) << summary;
    EXPECT_NE(summary.find("2 viewpoint(s)"), std::string::npos) << summary;
    EXPECT_NE(said.find("opened again: 1 topic, 2 viewpoints"), std::string::npos);
    EXPECT_NE(said.find("The current view was not added to \u201cClipping plane\u201d: The 3D window is not in front"),
              std::string::npos)
        << "the refused view, with the add-on's reason";

    // Every other file the page names is there too.
    const std::regex link(R"re(<a href="([^"]+)")re");
    for (auto match = std::sregex_iterator(page.begin(), page.end(), link); match != std::sregex_iterator(); ++match) {
        const std::string name = Decoded((*match)[1]);
        if (name.rfind("#", 0) == 0)
            continue;
        EXPECT_TRUE(std::filesystem::exists(output / name)) << name;
    }
}

}  // namespace
