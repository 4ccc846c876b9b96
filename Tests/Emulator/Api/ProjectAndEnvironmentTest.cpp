// Opening projects with the project notification, and the environment queries.
#include "HostFixture.hpp"

#include <fstream>
#include <functional>

namespace {

using HostTesting::TestGuid;

// Checks when the host sends project notifications and what the environment queries return. Tests
// register RecordProjectEvent with an event mask, act on the host and compare the events collected
// here with those expected. The list is shared by the whole file, because the handler is a plain
// function that is given no pointer to the test. It therefore has to be emptied before each action
// that is measured; SetUp does so between tests. Project files are written into the temporary
// folder and opened by path.
std::vector<API_NotifyEventID> projectEvents;

GSErrCode RecordProjectEvent(API_NotifyEventID event, Int32)
{
    projectEvents.push_back(event);
    return NoError;
}

class ProjectAndEnvironmentTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        projectEvents.clear();
    }

    // The stream is a temporary, so it is flushed and closed at the end of its statement. The file
    // is complete on disk before its path is returned.
    std::string WriteProject(const std::string& name, const std::string& text)
    {
        const std::string path = *tempRoot / name;
        std::ofstream(path) << text;
        return path;
    }

    std::string TwoElementProject()
    {
        // The raw string is interrupted twice to insert GUIDs made by TestGuid, so tests can refer
        // to the loaded elements by number. The column has no box, which a project file may leave
        // out.
        return WriteProject("house.json", R"({"name": "House", "untitled": false, "elements": [
            {"guid": ")" + APIGuidToString(TestGuid(1)).ToUtf8() +
                                              R"(", "type": "Wall", "id": "W1", "box": [0, 0, 0, 1, 1, 1]},
            {"guid": ")" + APIGuidToString(TestGuid(2)).ToUtf8() +
                                              R"(", "type": "Column", "id": "C1"}]})");
    }
};

TEST_F(ProjectAndEnvironmentTest, OpeningNotifiesOnlyWhenTheOpenEventIsCaught)
{
    const std::string path = TwoElementProject();
    struct Case {
        const char* description;
        GSFlags mask;
        bool catchIt;
        size_t events;
    };
    // The second row installs a handler whose mask lacks the open event, which separates "no
    // handler" from "handler not interested". The third also catches the close event and still
    // expects a single notification, so replacing a project reports no close.
    const Case cases[] = {
        {"nothing caught", 0, false, 0},
        {"other events caught", APINotify_Save | APINotify_Close, true, 0},
        {"open caught", APINotify_Open | APINotify_Close, true, 1},
    };
    for (const Case& c : cases) {
        projectEvents.clear();
        // Each registration takes the place of the one before, so the cases do not add up, and a
        // null handler ends the catching.
        ACAPI_Notify_CatchProjectEvent(c.mask, c.catchIt ? RecordProjectEvent : nullptr);
        std::string error;
        ASSERT_TRUE(host.OpenProject(path, &error)) << c.description << ": " << error;
        EXPECT_EQ(projectEvents.size(), c.events) << c.description;
        // The event is read only where one is expected, since indexing an empty list would be
        // undefined.
        if (c.events == 1) {
            EXPECT_EQ(projectEvents[0], APINotify_Open) << c.description;
        }
    }
}

TEST_F(ProjectAndEnvironmentTest, OpeningReplacesTheProjectAndClearsTheSelection)
{
    AddElements(5);
    // The selected element is one of the five added above and has no counterpart in the file, so
    // its GUID must not survive the opening.
    host.model.SetSelection({TestGuid(4)});
    const std::string path = TwoElementProject();
    std::string error;
    ASSERT_TRUE(host.OpenProject(path, &error)) << error;
    ASSERT_EQ(host.model.GetProject().elements.size(), 2u);
    EXPECT_TRUE(host.model.GetSelection().empty());

    API_ProjectInfo info;
    ASSERT_EQ(ACAPI_Environment(APIEnv_ProjectID, &info), NoError);
    EXPECT_FALSE(info.untitled);
    EXPECT_EQ(info.projectName.ToUtf8(), "House");
    EXPECT_FALSE(info.location.IsEmpty());
}

TEST_F(ProjectAndEnvironmentTest, AFileThatCannotBeReadKeepsTheProjectAndSaysWhy)
{
    // These two elements are the state to be kept. Neither failed opening may remove them or send
    // an event.
    AddElements(2);
    ACAPI_Notify_CatchProjectEvent(APINotify_Open, RecordProjectEvent);
    std::string error;
    EXPECT_FALSE(host.OpenProject(*tempRoot / "missing.json", &error));
    EXPECT_FALSE(error.empty());
    // The text ends inside an open array, so this file exists but cannot be parsed, unlike the
    // missing one before it.
    EXPECT_FALSE(host.OpenProject(WriteProject("broken.json", "{\"elements\": ["), &error));
    EXPECT_EQ(host.model.GetProject().elements.size(), 2u);
    EXPECT_TRUE(projectEvents.empty());
}

TEST_F(ProjectAndEnvironmentTest, ChangesOfTheProjectAreToldAsChangesOfItsDatabase)
{
    AddElements(3);
    host.model.SetSelection({TestGuid(1), TestGuid(2)});
    // Both events are caught, so an edit that wrongly reported an opening would show up as an
    // extra entry in the list.
    ACAPI_Notify_CatchProjectEvent(APINotify_Open | APINotify_ChangeProjectDB, RecordProjectEvent);
    const std::vector<API_NotifyEventID> changed = {APINotify_ChangeProjectDB};
    struct Case {
        const char* description;
        std::function<void()> action;
        bool told;
    };
    // The cases run in order on the same project, so each starts from what the one before left.
    // Deleting the first element takes element 1 away, the in-place change then meets element 2,
    // and the user's selection of element 3 is the last one made.
    const Case cases[] = {
        {"an element deleted by the user",
         [&] {
             host.EditProject([](Emulator::Project& project) { project.elements.erase(project.elements.begin()); });
         },
         true},
        {"an element added by the user",
         [&] { host.EditProject([](Emulator::Project& project) { project.elements.push_back(Emulator::Element()); }); },
         true},
        {"an element changed in place, keeping its identity",
         [&] {
             host.EditProject([](Emulator::Project& project) {
                 // The list changes the element in place here, without an insertion or removal, so
                 // the host has to notice altered content as well as a different number of
                 // elements.
                 project.elements.ChangeKeepingIdentity(
                     [](std::vector<Emulator::Element>& elements) { elements[0].box.zMax += 1; });
             });
         },
         true},
        {"an edit that changes nothing", [&] { host.EditProject([](Emulator::Project&) {}); }, false},
        {"an undoable command that succeeds",
         [] { EXPECT_EQ(ACAPI_CallUndoableCommand("Nothing", [] { return NoError; }), NoError); }, true},
        {"an undoable command that fails is undone",
         [] { EXPECT_EQ(ACAPI_CallUndoableCommand("Failing", [] { return APIERR_GENERAL; }), APIERR_GENERAL); }, false},
        {"a selection by the user", [&] { host.UserSelect({TestGuid(3)}); }, false},
        {"showing the selection in 3D, a view of the project",
         [] { EXPECT_EQ(ACAPI_Automate(APIDo_ShowSelectionIn3DID), NoError); }, false},
    };
    for (const Case& c : cases) {
        projectEvents.clear();
        c.action();
        // Comparing whole lists checks the number and the kind of events together: exactly one
        // database change, or none at all.
        EXPECT_EQ(projectEvents, c.told ? changed : std::vector<API_NotifyEventID>()) << c.description;
    }
    // Element 3 is still the selection, so showing it in 3D afterwards did not alter it.
    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{TestGuid(3)});

    // Deleted elements leave the selection; without the event caught nothing is told.
    host.model.SetSelection({TestGuid(2), TestGuid(3)});
    // The new mask leaves out the database change, so the deletion below should stay silent while
    // still taking effect in the selection.
    ACAPI_Notify_CatchProjectEvent(APINotify_Open, RecordProjectEvent);
    projectEvents.clear();
    // Element 2 now stands first, as element 1 was deleted in the first case. Removing it leaves
    // just element 3 of the two selected.
    host.EditProject([](Emulator::Project& project) { project.elements.erase(project.elements.begin()); });
    EXPECT_TRUE(projectEvents.empty());
    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{TestGuid(3)});
}

TEST_F(ProjectAndEnvironmentTest, ApplicationLanguageAndVersion)
{
    API_ServerApplicationInfo info;
    ASSERT_EQ(ACAPI_Environment(APIEnv_ApplicationID, &info), NoError);
    EXPECT_EQ(info.language.ToUtf8(), "ENG");
    EXPECT_EQ(info.mainVersion, 23);
    host.environment.SetLanguage("GER");
    // The query is repeated because info holds the values of the earlier call and does not follow
    // later changes.
    ASSERT_EQ(ACAPI_Environment(APIEnv_ApplicationID, &info), NoError);
    EXPECT_EQ(info.language.ToUtf8(), "GER");
}

TEST_F(ProjectAndEnvironmentTest, SpecialFoldersExistAndUnsetOnesAreAnError)
{
    API_SpecFolderID id = API_UserDocumentsFolderID;
    IO::Location location;
    ASSERT_EQ(ACAPI_Environment(APIEnv_GetSpecFolderID, &id, &location), NoError);
    GS::UniString path;
    location.ToPath(&path);
    EXPECT_EQ(path.ToUtf8(), dataRoot->Path() + "/GRAPHISOFT/ArchiCAD 23");
    // The path alone could name a folder that was never created, so the file system is asked as
    // well.
    EXPECT_EQ(IO::fileSystem.GetItemType(location), IO::FileSystem::Folder);

    id = API_TemporaryFolderID;
    ASSERT_EQ(ACAPI_Environment(APIEnv_GetSpecFolderID, &id, &location), NoError);
    location.ToPath(&path);
    EXPECT_EQ(path.ToUtf8(), tempRoot->Path());

    id = API_SpecFolderID(6);  // no such folder is set
    EXPECT_NE(ACAPI_Environment(APIEnv_GetSpecFolderID, &id, &location), NoError);
}

TEST_F(ProjectAndEnvironmentTest, NewProjectIsUntitled)
{
    API_ProjectInfo info;
    // Set to the opposite of the expected answer, so that a true afterwards can only come from the
    // query.
    info.untitled = false;
    ASSERT_EQ(ACAPI_Environment(APIEnv_ProjectID, &info), NoError);
    EXPECT_TRUE(info.untitled);
    EXPECT_TRUE(info.location.IsEmpty());
}

}  // namespace
