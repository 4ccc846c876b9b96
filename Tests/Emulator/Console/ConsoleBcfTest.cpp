// BCF through the console as a person drives it: an IFC model opened, a BCF file chosen with
// file-dialog-answer, its viewpoint restored, what `state` then shows (cutting planes, what they
// remove, the model view options, the highlight), and the topics saved through the save dialog
// that file-dialog-answer answers too.
#include "ConsoleProcess.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

using Json = nlohmann::json;

TEST(ConsoleBcf, RestoresACasesViewpointAndSavesItsTopicsThroughTheFileDialogs)
{
    const std::string bcf = std::string(DORNAVEL_SHARED_DATA_DIR) + "/bcf";
    // Without the shared material the test is skipped before a console is started.
    if (!std::filesystem::is_directory(bcf + "/cases"))
        GTEST_SKIP() << "the shared BCF material " << bcf << " is absent";
    ConsoleProcess console;
    ASSERT_TRUE(console.Started());
    ASSERT_EQ(console.Command("open-project " + bcf + "/Architectural.ifc").value("ok", false), true);
    ASSERT_EQ(console.Command("menu").value("ok", false), true);

    // The state before the file is opened gives the later checks their meaning: nothing is cut
    // away yet, so what cutAway lists afterwards comes from the viewpoint.
    const Json before = console.Command("state")["state"];
    EXPECT_EQ(before["highlight"], Json::array());
    EXPECT_EQ(before["modelViewOptions"], (Json{{"zones", true}, {"zoneBoundaries", false}, {"openings", true}}));
    EXPECT_EQ(before["cutAway"], Json::array());

    // The answer is queued first because the dialog opens and closes within the call that follows.
    ASSERT_EQ(console.Command("file-dialog-answer " + bcf + "/cases/Clipping-plane-v2.0/Clippingplane.bcfzip")
                  .value("ok", false),
              true);
    const Json opened = console.Command("call OpenBcfFile");
    ASSERT_EQ(opened.value("ok", false), true) << opened.dump().substr(0, 300);
    const Json topics = Json::parse(opened["result"].get<std::string>());
    const Json viewpoint = topics["topics"][0]["viewpoints"][0];
    // The function takes its argument as a text. The inner dump writes the viewpoint as JSON, and
    // the outer one turns that into a quoted, escaped JSON string.
    const Json restored = console.Command("call SelectBcfViewpoint " + Json(viewpoint.dump()).dump());
    EXPECT_EQ(Json::parse(restored.value("result", "{}")), (Json{{"restored", true}, {"notFound", Json::array()}}));

    const Json after = console.Command("state")["state"];
    EXPECT_EQ(after["cuttingPlanes"]["on"], true);
    // One plane is expected, given by four numbers that are compared exactly.
    EXPECT_EQ(after["cuttingPlanes"]["planes"], (Json{{0.0, 0.0, 1.0, 7.665119721718699}}));
    EXPECT_FALSE(after["cutAway"].empty()) << "what stands above the plane";
    EXPECT_EQ(after["frontWindow"], "3d");

    // The chosen name has no extension. The written file and the returned path end in .bcf, while
    // the dialog record further down keeps the name as it was chosen.
    const std::string saved = console.TempRoot() + "/exported";
    ASSERT_EQ(console.Command("file-dialog-answer " + saved).value("ok", false), true);
    const Json written = console.Command("call SaveBcfFile " + Json(topics.dump()).dump());
    EXPECT_EQ(Json::parse(written.value("result", "{}")), (Json{{"path", saved + ".bcf"}}));
    EXPECT_TRUE(std::filesystem::exists(saved + ".bcf"));
    const Json dialogs = console.Command("state")["state"]["fileDialogs"];
    // Both dialogs are listed in the order they were opened, and the count is asserted before they
    // are indexed.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0]["kind"], "open");
    EXPECT_EQ(dialogs[1]["kind"], "save");
    EXPECT_EQ(dialogs[1]["filters"], (Json{{{"text", "BCF File"}, {"extensions", "bcf;bcfzip"}}}));
    EXPECT_EQ(dialogs[1]["chosen"], saved);
    EXPECT_EQ(console.Command("quit").value("ok", false), true);
    EXPECT_EQ(console.WaitForExit(), 0);
}

}  // namespace
