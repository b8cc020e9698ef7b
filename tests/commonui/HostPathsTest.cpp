/*
 * Checks how utilsOrvena finds folders and files from the registered kvzPath folders and the
 * stored profile values. The fixture points both at a scratch tree, and the tests add files to it
 * step by step to see which place wins. Lookups that find nothing answer an empty string, and the
 * log is captured to see whether that was reported.
 */
#include "commonui/utilsOrvena.h"

#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Named folders in a scratch tree: the active suite "Cardiac" with its base
// suites, the factory settings and the user's folders.
class HostPaths : public ::testing::Test {
protected:
    // The profile store and the path table are process-wide, so they are set up for each test and
    // reset in the destructor. The destructor body runs before the members are destroyed, so
    // neither refers to the scratch folder any more when that object goes.
    HostPaths()
    {
        platform::ProfileStore::setFolder(scratch.path());
        set(kvzPath::Settings, "Settings");
        set(kvzPath::Protocols, "Protocols");
        set(kvzPath::ActiveProtocol, "Protocols/Cardiac");
        set(kvzPath::BaseProtocol, "Protocols/Base");
        set(kvzPath::CommonBaseProtocol, "Protocols/Common");
        set(kvzPath::UserProtocols, "UserProtocols");
        set(kvzPath::UserSettings, "UserSettings");
        set(kvzPath::PatientInfo, "Patients");
    }
    ~HostPaths() override
    {
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
    }

    // Folders are registered with a trailing slash, while at() gives the path without one.
    // Expected values for a folder therefore add the slash themselves.
    void set(int id, const std::string& folder)
    {
        fs::create_directories(scratch.path() / folder);
        kvzPath::setPath(id, scratch.file(folder) + L"/");
    }
    std::wstring at(const std::string& name) const { return scratch.file(name); }

    ScratchFolder scratch;
};

} // namespace

TEST_F(HostPaths, RegistryPathGetsTrailingSeparator)
{
    EXPECT_EQ(utilsOrvena::GetRegistryPath(L"Export", L""), L"");
    EXPECT_EQ(utilsOrvena::GetRegistryPath(L"Export", L"/fallback/"), L"/fallback/");
    // The stored path lacks the final separator and the answer has it, so a file name can be
    // appended directly.
    sysutil::WriteProfileStringW(L"System\\Path", L"Export", L"/data/export");
    EXPECT_EQ(utilsOrvena::GetRegistryPath(L"Export", L"/fallback/"), L"/data/export/");
    sysutil::WriteProfileStringW(L"System\\Path", L"Export", L"");
    EXPECT_EQ(utilsOrvena::GetRegistryPath(L"Export", L"/fallback/"), L"/fallback/");
}

TEST_F(HostPaths, ApplicationPathIsTheProgramsFolder)
{
    const CString file = utilsOrvena::GetApplicationFilePath();
    EXPECT_TRUE(fs::exists(fs::path(file.str())));
    // The folder is derived from the program file itself, with a trailing slash, and does not
    // depend on the working folder.
    EXPECT_EQ(utilsOrvena::GetApplicationPath(), (fs::path(file.str()).parent_path().wstring() + L"/").c_str());
}

TEST_F(HostPaths, DescriptionsOfObjectsInAndBelowTheStudyFolder)
{
    scratch.store("Patients/P1/patient.xml", "<patient/>");
    scratch.store("Patients/P1/S1/study.xml", "<study/>");
    const std::wstring root = scratch.path().wstring();

    // Mixed and doubled separators become single forward slashes and ".xml" is appended. No
    // img1.xml was stored, so the description need not exist.
    EXPECT_EQ(utilsOrvena::GetObjectPath((root + L"\\Patients//P1\\\\S1/img1").c_str()),
              (root + L"/Patients/P1/S1/img1.xml").c_str());

    // One object lies directly in the study folder and the other a folder deeper. Both must lead
    // to the same study and patient files, so the depth below the study cannot be taken as fixed.
    for (const std::wstring& object : {root + L"/Patients/P1/S1/img1", root + L"\\Patients\\P1\\S1\\cine\\clip2"}) {
        EXPECT_EQ(utilsOrvena::GetStudyPath(object.c_str()), at("Patients/P1/S1/study.xml").c_str()) << object;
        EXPECT_EQ(utilsOrvena::GetPatientPath(object.c_str()), at("Patients/P1/patient.xml").c_str()) << object;
    }
    EXPECT_EQ(utilsOrvena::GetPatientRootPath(), (at("Patients") + L"/").c_str());
}

TEST_F(HostPaths, ProtocolFileFollowsTheSearchOrder)
{
    // The places run from the least to the most preferred. Earlier copies stay on disk, so in each
    // round the new file has to win over all those before it. The user's folder is searched under
    // the name of the active suite, Cardiac.
    const char* places[] = {"Settings", "Protocols/Common", "Protocols/Base", "Protocols/Cardiac",
                            "UserProtocols/Cardiac"};
    for (const char* place : places) {
        const std::string file = std::string(place) + "/calcs.xml";
        scratch.store(file, "<calcs/>");
        EXPECT_EQ(utilsOrvena::GetProtocolFile(L"calcs.xml"), at(file).c_str()) << place;
    }
    // By now a copy exists in every place. The factory lookup has to pass over the user's copy,
    // and the base lookup has to pass over the active suite as well.
    EXPECT_EQ(utilsOrvena::GetFactoryProtocolFile(L"calcs.xml"), at("Protocols/Cardiac/calcs.xml").c_str());
    EXPECT_EQ(utilsOrvena::GetBaseProtocolFile(L"calcs.xml"), at("Protocols/Base/calcs.xml").c_str());
}

TEST_F(HostPaths, MissingProtocolFileIsLoggedUnlessOptional)
{
    CString worksheet, other;
    // The worksheet file may be absent without a log line, so callers learn of it only from the
    // empty result.
    const auto quiet = LogLineCapture::during([&] { worksheet = utilsOrvena::GetProtocolFile(L"Worksheet.XML"); });
    EXPECT_TRUE(worksheet.IsEmpty());
    EXPECT_TRUE(quiet.empty());

    const auto lines = LogLineCapture::during([&] { other = utilsOrvena::GetProtocolFile(L"layouts.xml"); });
    EXPECT_TRUE(other.IsEmpty());
    ASSERT_EQ(lines.size(), 1u);
    // The message quotes the folders as registered, which is why a slash follows each path here.
    const std::wstring expected = L"Neither the Base Protocol Suite (" + at("Protocols/Base") +
                                  L"/) nor Factory Settings Folder (" + at("Settings") + L"/) contain layouts.xml.";
    EXPECT_NE(lines[0].find(expected), std::wstring::npos) << lines[0];
}

TEST_F(HostPaths, SavePathCreatesTheUserSuiteFolder)
{
    // Without a suite name the active suite's folder name is used; with one, that name. Only
    // UserProtocols exists beforehand, and the call makes the folder below it so that a save can
    // follow at once.
    EXPECT_EQ(utilsOrvena::GetProtocolSavePath(L"a.xml", nullptr), at("UserProtocols/Cardiac/a.xml").c_str());
    EXPECT_TRUE(fs::is_directory(scratch.path() / "UserProtocols/Cardiac"));
    EXPECT_EQ(utilsOrvena::GetProtocolSavePath(L"b.xml", L"OB"), at("UserProtocols/OB/b.xml").c_str());
    EXPECT_TRUE(fs::is_directory(scratch.path() / "UserProtocols/OB"));
}

TEST_F(HostPaths, ParsePathTriesItsCandidatesInOrder)
{
    // This layout file is never created: only its folder matters, as the base for relative names.
    const std::wstring layout = at("Layouts/main.xml");
    EXPECT_EQ(utilsOrvena::ParsePath(layout.c_str(), L"  /abs/icon.png \t"), L"/abs/icon.png");
    EXPECT_EQ(utilsOrvena::ParsePath(layout.c_str(), L"   "), L"");
    // Never checked for existence.
    EXPECT_EQ(utilsOrvena::ParsePath(layout.c_str(), L"..\\shared\\x.png"), (at("Layouts") + L"/../shared/x.png").c_str());

    // Again from least to most preferred: beside the layout, a "res" subfolder comes before the
    // folder itself, and the user's settings come last of all in this search.
    const char* candidates[] = {"UserSettings/pic.png", "Protocols/res/pic.png", "Protocols/pic.png",
                                "Layouts/res/pic.png", "Layouts/pic.png"};
    for (const char* candidate : candidates) {
        scratch.store(candidate, "png");
        EXPECT_EQ(utilsOrvena::ParsePath(layout.c_str(), L"pic.png"), at(candidate).c_str()) << candidate;
    }

    CString missing;
    // The name is logged with forward slashes although it was given with a backslash.
    const auto lines = LogLineCapture::during([&] { missing = utilsOrvena::ParsePath(layout.c_str(), L"sub\\no.png"); });
    EXPECT_TRUE(missing.IsEmpty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"Layout File - File sub/no.png not found."), std::wstring::npos) << lines[0];
}

TEST_F(HostPaths, FileIsMadeWritableBeforeSaving)
{
    // A file that does not exist yet counts as writable, so a first save is not held up.
    EXPECT_TRUE(utilsOrvena::CheckFileIsWritable(at("absent.xml").c_str()));
    const fs::path file = scratch.store("setup.xml", "<setup/>");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(utilsOrvena::CheckFileIsWritable(file.wstring().c_str()));
    // The call changes the file and does not just look at it: the owner's write bit, taken away
    // above, has to be back.
    EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::none);
}
