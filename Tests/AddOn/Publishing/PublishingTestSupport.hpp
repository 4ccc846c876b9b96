// The publishing tests' ground: the sample project open, with its two publisher sets; requests of
// the page built from a few items; the working folders and the JSON answers read back.
#pragma once

#include "AddOnFixture.hpp"
#include "Palette/ProjectGeneration.hpp"
#include "SamplePublisherSets.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace PublishingTesting {

using AddOnTesting::Js;

using nlohmann::json;

using namespace SamplePublisherSets;

inline std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The names of the files directly in `folder`, sorted; empty when it does not exist.
inline std::vector<std::string> FileNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class PublishingTest : public AddOnTesting::AddOnTest {
protected:
    void SetUp() override
    {
        AddOnTest::SetUp();
        std::string error;
        ASSERT_TRUE(host.OpenProject(std::string(DORNAVEL_SOURCE_DIR) + "/Samples/SmallHouse.json", &error)) << error;
        Palette();
        host.calls.Clear();
    }

    // The prepared documents' cache of the project as the add-on knows it now.
    std::string PreparedFolder() const
    {
        const ProjectGeneration& generation = CurrentProjectGeneration();
        return PreparedRoot() + "/" + generation.opening.ToUniString().ToUtf8() + "/" +
               std::to_string(generation.changes);
    }
    std::string PreparedRoot() const { return tempRoot->Path() + "/PreparePublish"; }
    std::string TempPublishFolder() const { return tempRoot->Path() + "/TempPublish"; }
    std::string PreparedPath(const std::string& key, const std::string& extension = "pdf") const
    {
        return PreparedFolder() + "/" + key + "." + extension;
    }

    // One element of a preparation request.
    static json Item(const std::string& key, const std::string& title, json extra = json::object())
    {
        json item = {{"key", key}, {"title", title}};
        item.update(extra);
        return item;
    }

    static json PrepareRequest(const std::vector<json>& items, const std::string& set = ConstructionSet)
    {
        return {{"guid", set}, {"publishItems", items}, {"projectId", "project-1"}, {"publishSet", "set-label"}};
    }

    // "PreparePublishDocs" with the request's text, as the page calls it.
    std::string Prepare(const json& request)
    {
        return StringOf(CallApi("PreparePublishDocs", Js(json(request.dump()).dump())));
    }

    // The 'PUBL' calls since the log was cleared: their logged arguments.
    std::vector<std::string> PublishCalls() const
    {
        std::vector<std::string> calls;
        for (const Emulator::LoggedCall& call : host.calls.GetLog()) {
            if (call.operation == "PUBL")
                calls.push_back(call.arguments);
        }
        return calls;
    }

    // The texts of the last dialog's items of `kind`, in item order ("text": its labels; "list":
    // the header of each list).
    std::vector<std::string> ReportTexts(const std::string& kind) const
    {
        std::vector<std::string> texts;
        if (host.ui.dialogs.empty())
            return texts;
        for (const Emulator::ShownItem& item : host.ui.dialogs.back().items) {
            if (item.kind == kind)
                texts.push_back(item.text.ToUtf8());
        }
        return texts;
    }

    // The rows of the last dialog's first list, one title each.
    std::vector<std::string> ReportRows() const
    {
        std::vector<std::string> rows;
        if (host.ui.dialogs.empty())
            return rows;
        for (const Emulator::ShownItem& item : host.ui.dialogs.back().items) {
            if (item.kind != "list")
                continue;
            for (const GS::UniString& row : item.rows)
                rows.push_back(row.ToUtf8());
            break;
        }
        return rows;
    }
};

}  // namespace PublishingTesting
