/*
 * Exercises the file helpers of utilsOrvena on real files in scratch folders: folder sizes, tree
 * operations, folder removal and file descriptions. SHFileOperationW answers 1 for success and 0
 * for failure. For refused operations the tests also capture the log, where one commonui line has
 * to carry the errno value. After each refusal they look at the disk again to see that nothing was
 * changed.
 */
#include "commonui/utilsOrvena.h"

#include "platform/FileName.h"
#include "platform/InternationalNames.h"
#include "platform/ScratchFolder.h"
#include "platform/ShellFileOperation.h"
#include "platform/Utf8.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

TEST(DirectorySizeTest, CountsHiddenFilesButNotHiddenFoldersOrLinks)
{
    ScratchFolder scratch;
    scratch.store("tree/a.bin", std::string(10, 'a'));
    scratch.store("tree/.hidden", std::string(5, 'h'));
    scratch.store("tree/sub/b.bin", std::string(7, 'b'));
    scratch.store("tree/.cache/c.bin", std::string(100, 'c'));
    const fs::path big = scratch.store("big.bin", std::string(1000, 'x'));
    fs::create_symlink(big, scratch.path() / "tree/link.bin");
    // This link leads back to a folder above the tree. Following it would bring in big.bin and
    // come round to the same link again.
    fs::create_directory_symlink(scratch.path(), scratch.path() / "tree/sub/loop");
    // Counted are 10 + 5 + 7 = 22 bytes. The 100 bytes below .cache and the 1000 bytes behind
    // link.bin stay out, though the hidden file itself counts.
    EXPECT_EQ(utilsOrvena::GetDirectorySize(scratch.wide(L"/tree")), 22);
    EXPECT_EQ(utilsOrvena::GetDirectorySize(scratch.wide(L"/missing")), 0);
}

TEST(DirectorySizeTest, InternationalNamesCountAndTheirFoldersCopy)
{
    ScratchFolder scratch;
    // Three UTF-8 names and one that is not: every file counts, 4 bytes each.
    const fs::path tree = writeInternationalFiles(scratch.path() / "\xCE\xA9" / "M\xC3\xBCller", ".bin", "abcd");
    // The wide form has to carry even the name that is not UTF-8 without loss, since the helpers
    // take wide strings and must find the same bytes on disk again.
    const std::wstring wideTree = platform::fromPath(tree);
    EXPECT_EQ(utilsOrvena::GetDirectorySize(wideTree.c_str()), 16);
    // Measuring from the scratch root gives the same 16 bytes, because the folders in between add
    // nothing of their own.
    EXPECT_EQ(utilsOrvena::GetDirectorySize(platform::fromPath(scratch.path()).c_str()), 16);

    const std::wstring target = platform::fromPath(scratch.path() / "\xE6\x97\xA5");
    EXPECT_EQ(utilsOrvena::SHFileOperationW(FO_COPY, wideTree.c_str(), target.c_str(), 1, FOF_NOCOPYSECURITYATTRIBS,
                                            nullptr, L"", nullptr),
              1);
    // A new target folder takes the copy's contents.
    EXPECT_EQ(readFileBytes(scratch.path() / "\xE6\x97\xA5" / (kNameNotUtf8 + ".bin")), "abcd");
    EXPECT_TRUE(utilsOrvena::CheckFileIsWritable((target + L"/\u65E5\u672C\u8A9E.bin").c_str()));
}

TEST(ShellFileOperationTest, CopiesMovesRenamesAndDeletesTrees)
{
    ScratchFolder scratch;
    scratch.store("patient/study/study.xml", "<study/>");
    scratch.store("patient/study/.thumb", "t");
    fs::create_directories(scratch.path() / "backup");
    const std::wstring root = scratch.wide(L"");

    // Backslashes, doubled separators and a trailing separator are all taken.
    EXPECT_EQ(utilsOrvena::SHFileOperationW(FO_COPY, (root + L"\\patient\\").c_str(), (root + L"//backup").c_str(),
                                            1, FOF_NOCOPYSECURITYATTRIBS, nullptr, L"", nullptr),
              1);
    // The backup folder existed before the copy, so the source arrives inside it as
    // backup/patient. A target that does not exist yet becomes the copy itself, as the move to
    // "moved" shows further down.
    EXPECT_EQ(readFileBytes(scratch.path() / "backup/patient/study/study.xml"), "<study/>");
    EXPECT_TRUE(fs::exists(scratch.path() / "backup/patient/study/.thumb"));

    EXPECT_EQ(utilsOrvena::SHFileOperationW(FO_RENAME, (root + L"/backup/patient").c_str(),
                                            (root + L"/backup/renamed").c_str(), 1, 0, nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(utilsOrvena::SHFileOperationW(FO_MOVE, (root + L"/backup/renamed").c_str(),
                                            (root + L"/moved").c_str(), 0, 0, nullptr, nullptr, nullptr),
              1);
    EXPECT_FALSE(fs::exists(scratch.path() / "backup/renamed"));
    EXPECT_EQ(readFileBytes(scratch.path() / "moved/study/study.xml"), "<study/>");

    EXPECT_EQ(utilsOrvena::SHFileOperationW(FO_DELETE, (root + L"/moved").c_str(), nullptr, 1, 0, nullptr, nullptr,
                                            nullptr),
              1);
    EXPECT_FALSE(fs::exists(scratch.path() / "moved"));
    // The rename, move and delete worked on the copy, so the first tree must still be complete.
    EXPECT_TRUE(fs::exists(scratch.path() / "patient/study/study.xml"));
}

TEST(ShellFileOperationTest, FailuresAndLongPathsAreLoggedAndAnswerZero)
{
    ScratchFolder scratch;
    scratch.store("a/file.txt", "a");
    scratch.store("b/file.txt", "b");
    const std::wstring root = scratch.wide(L"");
    // The name is padded so that the full path has exactly 259 characters: the root, one separator
    // and 259 - root.size() - 1 letters. The subtraction is unsigned, so the root has to be
    // shorter than 259 characters.
    const std::wstring longPath = root + L"/" + std::wstring(259 - root.size() - 1, L'x');
    scratch.store(fs::path(longPath).filename().string() + "/keep.txt", "keep");
    struct Case {
        const char* what;
        unsigned operation;
        std::wstring from, to;
        int code;
    };
    const Case cases[] = {
        {"missing source", FO_COPY, root + L"/missing", root + L"/b", ENOENT},
        {"rename onto an existing name", FO_RENAME, root + L"/a", root + L"/b", EEXIST},
        {"copy into itself", FO_COPY, root + L"/a", root + L"/a/inner", EINVAL},
        {"path of 259 characters", FO_DELETE, longPath, L"", ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        // Starting at 1, the success answer, means that a 0 can only have come from the call.
        int answer = 1;
        const auto lines = LogLineCapture::during([&] {
            answer = utilsOrvena::SHFileOperationW(c.operation, c.from.c_str(), c.to.empty() ? nullptr : c.to.c_str(),
                                                   1, 0, nullptr, nullptr, nullptr);
        });
        EXPECT_EQ(answer, 0) << c.what;
        // Only lines that mention commonui count, so that log output from elsewhere does not upset
        // the number. The full capture is printed when the count is wrong.
        const auto logged = linesWith(lines, L"commonui");
        ASSERT_EQ(logged.size(), 1u) << c.what << (lines.empty() ? "" : platform::toUtf8(lines[0]));
        EXPECT_NE(logged[0].find(std::to_wstring(c.code)), std::wstring::npos) << c.what;
    }
    // The refused rename must not have replaced or emptied the folder that already had the name.
    EXPECT_EQ(readFileBytes(scratch.path() / "b/file.txt"), "b");
    EXPECT_TRUE(fs::exists(fs::path(longPath) / "keep.txt"));
    // The copy into itself has to be refused before its target is created. Otherwise the new
    // folder would become part of the tree being copied.
    EXPECT_FALSE(fs::exists(scratch.path() / "a/inner"));
}

TEST(RemoveDirectoryTest, RemovesAbsoluteAndRelativePathsAndIgnoresMissingOnes)
{
    ScratchFolder scratch;
    scratch.store("abs/deep/file.txt", "x");
    scratch.store("rel/file.txt", "x");
    scratch.store("keep.txt", "x");
    // A relative path depends on the working folder, which belongs to the whole process. It is
    // therefore saved here and put back inside the lambda, before the scratch folder goes away.
    const fs::path previous = fs::current_path();
    const auto lines = LogLineCapture::during([&] {
        utilsOrvena::RemoveDirectoryW(scratch.wide(L"\\\\abs\\").c_str(), 1);
        fs::current_path(scratch.path());
        utilsOrvena::RemoveDirectoryW(L"rel", 0);
        utilsOrvena::RemoveDirectoryW(L"", 0);
        utilsOrvena::RemoveDirectoryW(L"missing", 0);
        fs::current_path(previous);
    });
    EXPECT_FALSE(fs::exists(scratch.path() / "abs"));
    EXPECT_FALSE(fs::exists(scratch.path() / "rel"));
    // The file next to the removed folders shows that only the named folders went.
    EXPECT_TRUE(fs::exists(scratch.path() / "keep.txt"));
    // A folder that is not there counts as already removed, so it leaves no log line.
    EXPECT_TRUE(lines.empty());

    // Three names of 100 letters and two separators make 302 characters even without the root,
    // which is past the accepted length. Each single name stays below the usual limit of 255, so
    // the file system itself can still create them.
    const std::string name(100, 'y');
    const fs::path deep = scratch.store(name + "/" + name + "/" + name + "/file.txt", "x").parent_path();
    const auto refused = LogLineCapture::during([&] { utilsOrvena::RemoveDirectoryW(deep.wstring().c_str(), 1); });
    const auto logged = linesWith(refused, L"commonui");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(std::to_wstring(ENAMETOOLONG)), std::wstring::npos);
    EXPECT_TRUE(fs::exists(deep / "file.txt"));
}

TEST(FileDataTest, DescribesFilesTheWayTheListingsDo)
{
    ScratchFolder scratch;
    const fs::path file = scratch.store("data.bin", std::string(1234, 'd'));
    const fs::path hidden = scratch.store(".settings", "s");
    const fs::path readOnly = scratch.store("locked.txt", "l");
    // With no write bit for anyone the file is reported as read-only. It stays readable for the
    // test.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink(file, scratch.path() / "link");
    // Each kind maps to one attribute alone: a leading dot gives hidden, and an ordinary file
    // gives archive. The link is described itself and not its target, so its size is the length of
    // the path text it holds, not 1234.
    const struct {
        fs::path path;
        uint32_t attributes;
        uint32_t size;
    } cases[] = {
        {file, FILE_ATTRIBUTE_ARCHIVE, 1234},
        {hidden, FILE_ATTRIBUTE_HIDDEN, 1},
        {readOnly, FILE_ATTRIBUTE_READONLY, 1},
        {scratch.path() / "link", FILE_ATTRIBUTE_REPARSE_POINT, static_cast<uint32_t>(file.string().size())},
        {scratch.path(), FILE_ATTRIBUTE_DIRECTORY, 0},
    };
    for (const auto& c : cases) {
        WIN32_FIND_DATAW data{};
        ASSERT_EQ(utilsOrvena::GetFileData(c.path.wstring().c_str(), &data), 1) << c.path;
        EXPECT_EQ(data.dwFileAttributes, c.attributes) << c.path;
        EXPECT_EQ(data.nFileSizeLow, c.size) << c.path;
        EXPECT_EQ(std::wstring(data.cFileName), c.path.filename().wstring());
        // File times count steps of 100 ns from 1601, and the low half wraps after about 430
        // seconds. A present-day time therefore has a high half above zero.
        EXPECT_GT(data.ftLastWriteTime.dwHighDateTime, 0u);
    }
    WIN32_FIND_DATAW untouched{};
    // The marker shows that a failed call leaves the caller's structure as it was, so callers must
    // look at the return value before they use the data.
    untouched.nFileSizeLow = 77;
    EXPECT_EQ(utilsOrvena::GetFileData(scratch.wide(L"/missing").c_str(), &untouched), 0);
    EXPECT_EQ(untouched.nFileSizeLow, 77u);
}

} // namespace
