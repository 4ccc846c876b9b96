// 'SAVE' and 'OPEN': what the host refuses before any file format is asked, and what the call log
// shows of a save.
#include "HostFixture.hpp"

namespace {

class FileFormatsTest : public HostTest {};

TEST_F(FileFormatsTest, SaveAndOpenRefuseMissingParametersAndTypesTheHostCannotHandle)
{
    IO::Location file(tempRoot->Path() + "/file.bin");
    // Each parameter block has one thing wrong and the rest right, so the refusal can be put down
    // to it: a known type without a file, or a file with type 9999, which the host does not know.
    API_FileSavePars noTarget;
    noTarget.fileTypeID = APIFType_PNGFile;
    API_FileSavePars unknownSave;
    unknownSave.fileTypeID = API_FTypeID(9999);
    unknownSave.file = &file;
    API_FileOpenPars noFile;
    noFile.fileTypeID = APIFType_IfcFile;
    API_FileOpenPars unknownOpen;
    unknownOpen.fileTypeID = API_FTypeID(9999);
    unknownOpen.file = &file;

    EXPECT_EQ(ACAPI_Automate(APIDo_SaveID), APIERR_BADPARS) << "no parameters";
    EXPECT_EQ(ACAPI_Automate(APIDo_SaveID, &noTarget), APIERR_BADPARS) << "no target location";
    EXPECT_EQ(ACAPI_Automate(APIDo_SaveID, &unknownSave), APIERR_BADPARS) << "a type the host cannot write";
    EXPECT_EQ(ACAPI_Automate(APIDo_OpenID), APIERR_BADPARS) << "no parameters";
    EXPECT_EQ(ACAPI_Automate(APIDo_OpenID, &noFile), APIERR_BADPARS) << "no file";
    EXPECT_EQ(ACAPI_Automate(APIDo_OpenID, &unknownOpen), APIERR_BADPARS) << "a type the host cannot read";
    EXPECT_FALSE(IO::fileSystem.Contains(file)) << "nothing was written";
}

TEST_F(FileFormatsTest, TheCallLogShowsTheTypeAndTheTargetOfASave)
{
    IO::Location file(tempRoot->Path() + "/plan.png");
    API_FileSavePars pars;
    pars.fileTypeID = APIFType_PNGFile;
    pars.file = &file;
    // The result is not checked, because this test is about the log entry.
    ACAPI_Automate(APIDo_SaveID, &pars);

    const std::vector<Emulator::LoggedCall> log = host.calls.GetLog();
    // Stops the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().operation, "SAVE");
    // Searching backwards from position 0 can match nowhere but at the start, so 0 means the
    // arguments begin with this text; whatever follows the path is left open.
    EXPECT_EQ(log.back().arguments.rfind("type 22, " + tempRoot->Path() + "/plan.png", 0), 0u) << log.back().arguments;
}

}  // namespace
