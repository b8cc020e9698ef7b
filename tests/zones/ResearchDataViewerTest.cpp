/*
 * Checks how ResearchDataViewer turns a file path into the command line of the viewing program.
 * The path ends up inside a quoted string of a MATLAB statement, so its quotes are doubled and
 * paths with control characters are refused. Where the recording tool is available, another test
 * starts a program and compares the arguments it received.
 */
#include "TestData.h"
#include "Zones/ResearchDataViewer.h"
#include "platform/ScratchFolder.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

TEST(ResearchDataViewerTest, ThePathIsQuotedForTheViewingFunction)
{
    // In MATLAB a doubled quote inside a string is one literal quote, so it's becomes it''s and
    // the rest of the path remains text instead of ending the string.
    const auto arguments = ResearchDataViewer::Arguments(L"/study/it's'); system('rm -rf ~'); ('.rfd");
    ASSERT_TRUE(arguments);
    EXPECT_EQ(arguments->join(QLatin1Char('|')).toStdString(),
              "matlab|-nosplash|-nodesktop|-minimize|-r|rpview('/study/it''s''); system(''rm -rf ~''); (''.rfd')");
}

TEST(ResearchDataViewerTest, APathWithAControlCharacterIsRefused)
{
    for (const wchar_t* path : {L"/study/a\nb.rfd", L"/study/a\rb.rfd", L"/study/a\x1b[2Jb.rfd", L"/study/a\x7f.rfd",
                                L"/study/a\x85.rfd"}) {
        EXPECT_FALSE(ResearchDataViewer::Arguments(path)) << std::wstring(path).size();
        EXPECT_FALSE(ResearchDataViewer::Open(path));
    }
    // Letters outside ASCII are accepted; what the paths above have in common is a control
    // character, up to 0x85.
    EXPECT_TRUE(ResearchDataViewer::Arguments(L"/study/données é.rfd"));
}

#ifdef KVZ_RECORD_ARGUMENTS_TOOL
// The program found on the path is a stand-in that writes down its arguments.
TEST(ResearchDataViewerTest, TheProgramGetsTheArgumentsAsTheyStand)
{
    ScratchFolder folder;
    const std::filesystem::path bin = folder.path() / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::create_symlink(KVZ_RECORD_ARGUMENTS_TOOL, bin / "matlab");
    const std::filesystem::path record = folder.path() / "arguments.txt";
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The folder with the link comes first in PATH, so it wins over an installed program of the
    // same name.
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    setenv("KVZ_RECORD_ARGUMENTS", record.c_str(), 1);
    const bool opened = ResearchDataViewer::Open(L"/study/a b'$(touch x).rfd");
    // The environment is restored before the first assertion, so a failure cannot carry it into
    // later tests.
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("KVZ_RECORD_ARGUMENTS");
    ASSERT_TRUE(opened);
    const auto deadline = std::chrono::steady_clock::now() + kvztest::kPatience;
    // Open returns without waiting for the program to finish, so the file is polled for until the
    // deadline.
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    // There is one argument per line. The blank and the $( ) arrive unchanged within one argument,
    // which shows that no shell has split or expanded the path.
    EXPECT_EQ(text.str(), "-nosplash\n-nodesktop\n-minimize\n-r\nrpview('/study/a b''$(touch x).rfd')\n");
}
#endif

} // namespace
