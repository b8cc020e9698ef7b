/*
 * Packs files with ZipCompress and unpacks them with ZipExtract, and holds the results against
 * other tools. Archives made here are listed with Python's zipfile and tested with unzip; for
 * extraction some archives come from zip or Python, with entries that ZipCompress does not write.
 * An archive has to be closed, by Close or by the destructor, before anything reads it.
 * ExtractNext handles one entry per call, and its false has several meanings: the last entry, a
 * failed one or a refused one. Tests that go on after a false therefore call it directly and check
 * the files on disk.
 */
#include "commonui/ZipCompress.h"
#include "commonui/ZipExtract.h"

#include "platform/ScratchFolder.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <utime.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Returns what the command prints; an empty string if the pipe cannot be opened. The added 2>&1
// puts error messages into the result as well, but in a chain joined with && it applies to the
// last command only.
std::string runCommand(const std::string& command)
{
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), &pclose);
    char buffer[4096];
    size_t count = 0;
    while (pipe && (count = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        output.append(buffer, count);
    return output;
}

// Python's zipfile reads the archive independently of minizip.
std::string python(const ScratchFolder& scratch, const std::string& script, const std::string& arguments)
{
    // The script file is written anew for each call, so one scratch folder can serve different
    // scripts.
    const fs::path file = scratch.store("script.py", script);
    return runCommand("python3 '" + file.string() + "' " + arguments);
}

// Prints name, method, level bits, time and size of each entry. The mask 6 keeps bits 1 and 2 of
// the flags, which for deflated entries tell the compression level; 2 stands for maximum
// compression.
const char* const kListEntries = R"(import sys, zipfile
for i in zipfile.ZipFile(sys.argv[1]).infolist():
    print(i.filename, i.compress_type, i.flag_bits & 6, i.date_time, i.file_size)
)";

// Writes an archive whose entries carry the names given, as another tool
// could have made it.
const char* const kWriteRawNames = R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for name in sys.argv[2:]:
        z.writestr(name, 'data of ' + name)
)";

// Sets both the access and the modification time of the file, given in local time.
void setLocalTime(const fs::path& file, int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies on that date; a fixed
    // 0 or 1 could shift the hour.
    local.tm_isdst = -1;
    const utimbuf times{std::mktime(&local), std::mktime(&local)};
    ASSERT_EQ(utime(file.c_str(), &times), 0);
}

TEST(ZipCompressTest, NamesEntriesByTheirPathBelowTheBaseFolder)
{
    ScratchFolder scratch;
    const std::wstring logs = scratch.wide(L"/logs");
    const fs::path file = scratch.store("logs/a/b.txt", "hello hello hello hello");
    const fs::path outside = scratch.store("other/c.txt", "outside");
    setLocalTime(file, 2014, 3, 9, 14, 3, 7);
    // The base is cut off as plain text, so its final slash decides whether the entry name starts
    // with one. With an empty base nothing is cut and the full path becomes the name.
    const struct {
        std::wstring base;
        std::string expectedName;
    } cases[] = {
        {logs + L"/", "a/b.txt"},
        {logs, "/a/b.txt"},
        {L"", file.string()},
    };
    for (const auto& c : cases) {
        // The same file name is used for each case. The listing below holds a single entry, so
        // Create has to replace the earlier archive.
        const fs::path archive = scratch.path() / "out.zip";
        ZipCompress zip;
        ASSERT_TRUE(zip.Create(archive.wstring().c_str()));
        zip.SetBasePath(c.base);
        EXPECT_TRUE(zip.AddFile(file.wstring().c_str()));
        // The directory of a ZIP file stands at its end and is written on closing, so the listing
        // has to wait for this.
        zip.Close();
        const std::string listing = python(scratch, kListEntries, archive.string());
        // Deflated, at the highest level, with the file's time to two seconds.
        EXPECT_EQ(listing, c.expectedName + " 8 2 (2014, 3, 9, 14, 3, 6) 23\n");
    }

    const fs::path archive = scratch.path() / "outside.zip";
    ZipCompress zip;
    ASSERT_TRUE(zip.Create(archive.wstring().c_str()));
    zip.SetBasePath(logs + L"/");
    // A file that is not below the base folder is still added, under its full path.
    EXPECT_TRUE(zip.AddFile(outside.wstring().c_str()));
    zip.Close();
    EXPECT_EQ(runCommand("unzip -Z1 '" + archive.string() + "'"), outside.string() + "\n");
    EXPECT_NE(runCommand("unzip -t '" + archive.string() + "'").find("No errors detected"), std::string::npos);
}

TEST(ZipCompressTest, MissingFileLogsTwiceAndLeavesAnEmptyEntry)
{
    ScratchFolder scratch;
    const fs::path archive = scratch.path() / "out.zip";
    const fs::path present = scratch.store("logs/present.txt", "present");
    // Starts as true, so the false checked below can only come from AddFile.
    bool added = true;
    // The archive is closed by the destructor of zip at the end of the lambda. A failed ASSERT in
    // there leaves only the lambda, not the test.
    const auto lines = LogLineCapture::during([&] {
        ZipCompress zip;
        ASSERT_TRUE(zip.Create(archive.wstring().c_str()));
        zip.SetBasePath(scratch.wide(L"/logs/"));
        added = zip.AddFile(scratch.wide(L"/logs/missing.txt").c_str());
        // The archive stays usable for the next file.
        EXPECT_TRUE(zip.AddFile(present.wstring().c_str()));
    });
    EXPECT_FALSE(added);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::wstring& line : lines)
        EXPECT_NE(line.find(L"-1"), std::wstring::npos) << line;
    const std::string listing = python(scratch, kListEntries, archive.string());
    EXPECT_NE(listing.find("missing.txt 8 2"), std::string::npos) << listing;
    // The missing file's entry ends with size 0, and the next line is the file added after it.
    EXPECT_NE(listing.find(" 0\npresent.txt"), std::string::npos) << listing;
    EXPECT_NE(runCommand("unzip -t '" + archive.string() + "'").find("No errors detected"), std::string::npos);
}

TEST(ZipCompressTest, NoArchiveOpenRefusesFiles)
{
    ScratchFolder scratch;
    ZipCompress zip;
    // No Create has been called, so there is no archive to add to.
    EXPECT_FALSE(zip.AddFile(scratch.write("a.txt", "a").c_str()));
    // Create does not make the folders that lead to the archive.
    EXPECT_FALSE(zip.Create(scratch.wide(L"/missing/folder/out.zip").c_str()));
}

class ZipExtractTest : public ::testing::Test {
protected:
    // The fixture does not create this folder; extraction has to make it when needed.
    std::wstring target() const { return scratch.wide(L"/target/"); }

    // Archives the files (paths below the scratch folder) with ZipCompress.
    fs::path compress(const std::vector<std::string>& files)
    {
        const fs::path archive = scratch.path() / "archive.zip";
        ZipCompress zip;
        EXPECT_TRUE(zip.Create(archive.wstring().c_str()));
        zip.SetBasePath(scratch.wide(L"/source/"));
        // The content repeats the name, so a file written under the wrong name would be noticed.
        for (const std::string& name : files)
            EXPECT_TRUE(zip.AddFile(scratch.store("source/" + name, "content of " + name).wstring().c_str()));
        // No Close is needed: zip is destroyed on return, before the caller can open the archive.
        return archive;
    }

    // Collects the answers up to and including the first false, so it also stops at a failed entry
    // and leaves those behind it alone. The limit of 10 ends the loop should ExtractNext never
    // answer false.
    std::vector<bool> extractAll(const fs::path& archive, const char* password = nullptr)
    {
        ZipExtract unzip;
        EXPECT_TRUE(unzip.Open(archive.wstring().c_str()));
        std::vector<bool> answers;
        for (bool more = true; more && answers.size() < 10;) {
            more = unzip.ExtractNext(target().c_str(), password);
            answers.push_back(more);
        }
        return answers;
    }

    ScratchFolder scratch;
};

// True means that the entry was written and another one follows. Three entries therefore answer
// true, true, false, and a single one answers false at once; a false alone is no sign of failure.
TEST_F(ZipExtractTest, TheLastEntryAnswersFalseThoughItIsWritten)
{
    EXPECT_EQ(extractAll(compress({"one.txt"})), (std::vector<bool>{false}));
    EXPECT_EQ(readFileBytes(scratch.path() / "target/one.txt"), "content of one.txt");

    EXPECT_EQ(extractAll(compress({"a.txt", "sub/b.txt", "sub/deeper/c.bin"})),
              (std::vector<bool>{true, true, false}));
    EXPECT_EQ(readFileBytes(scratch.path() / "target/sub/b.txt"), "content of sub/b.txt");
    EXPECT_EQ(readFileBytes(scratch.path() / "target/sub/deeper/c.bin"), "content of sub/deeper/c.bin");
}

TEST_F(ZipExtractTest, FolderEntriesCreateOrFindTheirFolder)
{
    scratch.store("tree/d/e/f.txt", "f");
    const fs::path archive = scratch.path() / "tree.zip";
    runCommand("cd '" + (scratch.path() / "tree").string() + "' && zip -r '" + archive.string() + "' d");
    // Made beforehand so that the first folder entry meets an existing folder, while the second
    // has to create its own.
    fs::create_directories(scratch.path() / "target/d");
    // "d/" exists already, "d/e/" is made, then the file.
    EXPECT_EQ(extractAll(archive), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(readFileBytes(scratch.path() / "target/d/e/f.txt"), "f");
}

TEST_F(ZipExtractTest, EncryptedEntriesNeedTheirPassword)
{
    scratch.store("plain/first.txt", "first secret");
    scratch.store("plain/second.txt", std::string(100000, 's') + "second secret");
    scratch.store("plain/stored.txt", "stored secret");
    scratch.store("plain/third.txt", "third, in the clear");
    const fs::path archive = scratch.path() / "locked.zip";
    const std::string folder = (scratch.path() / "plain").string();
    // Three runs add to one archive: two entries deflated and encrypted, one encrypted but stored
    // without compression, and one not encrypted. This fixes the order in which ExtractNext meets
    // them.
    runCommand("cd '" + folder + "' && zip -P secret '" + archive.string() + "' first.txt second.txt && zip -0 -P secret '"
        + archive.string() + "' stored.txt && zip '" + archive.string() + "' third.txt");
    ZipExtract unzip;
    ASSERT_TRUE(unzip.Open(archive.wstring().c_str()));
    // A wrong password writes nothing and moves on to the next entry.
    EXPECT_FALSE(unzip.ExtractNext(target().c_str(), "wrong"));
    EXPECT_FALSE(fs::exists(scratch.path() / "target/first.txt"));
    // The next call yields the second entry, so a failed one is not offered again; getting it
    // would mean opening the archive anew.
    EXPECT_TRUE(unzip.ExtractNext(target().c_str(), "secret"));
    EXPECT_EQ(readFileBytes(scratch.path() / "target/second.txt"), std::string(100000, 's') + "second secret");
    EXPECT_TRUE(unzip.ExtractNext(target().c_str(), "secret"));
    EXPECT_EQ(readFileBytes(scratch.path() / "target/stored.txt"), "stored secret");
    // The password is used for encrypted entries only.
    EXPECT_FALSE(unzip.ExtractNext(target().c_str(), "secret"));
    EXPECT_EQ(readFileBytes(scratch.path() / "target/third.txt"), "third, in the clear");
    // Second, stored and third: nothing of the first entry remains, not even under another name.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path() / "target"), {}), 3);
}

TEST_F(ZipExtractTest, DamagedEntryLeavesNoFile)
{
    const fs::path archive = compress({"a.txt", "b.txt"});
    // Flip a byte of the first entry's compressed data: its checksum fails.
    std::string bytes = readFileBytes(archive);
    // An entry begins with a header of 30 bytes followed by its name, here 5 characters, so the
    // data starts at 35 and the byte changed below is at 37.
    const size_t data = 30 + std::string("a.txt").size();
    // An exclusive or with a value other than zero is certain to change the byte, whatever it was.
    bytes[data + 2] = static_cast<char>(bytes[data + 2] ^ 0x55);
    // The temporary stream is destroyed at the end of this statement, which writes the file out
    // before it is opened below.
    std::ofstream(archive, std::ios::binary) << bytes;
    ZipExtract unzip;
    ASSERT_TRUE(unzip.Open(archive.wstring().c_str()));
    EXPECT_FALSE(unzip.ExtractNext(target().c_str(), nullptr));
    // This false has another meaning than the one before: the second entry is written, but it is
    // the last.
    EXPECT_FALSE(unzip.ExtractNext(target().c_str(), nullptr));
    EXPECT_FALSE(fs::exists(scratch.path() / "target/a.txt"));
    // A partial file beside the final name must not be left behind either.
    EXPECT_FALSE(fs::exists(scratch.path() / "target/a.txt.part"));
    EXPECT_EQ(readFileBytes(scratch.path() / "target/b.txt"), "content of b.txt");
}

TEST_F(ZipExtractTest, TargetThatCannotBeCreatedFails)
{
    const fs::path archive = compress({"a.txt", "b.txt"});
    // A folder already bears the entry's name, so no file can be created there.
    fs::create_directories(scratch.path() / "target/a.txt");
    EXPECT_EQ(extractAll(archive), (std::vector<bool>{false}));
    EXPECT_TRUE(fs::is_directory(scratch.path() / "target/a.txt"));
    // Only that folder is in the target: extractAll stopped at the first false and b.txt was not
    // reached.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path() / "target"), {}), 1);
}

TEST_F(ZipExtractTest, EntriesStayInsideTheTargetFolder)
{
    const fs::path archive = scratch.path() / "hostile.zip";
    // The single quotes keep the shell from taking the backslash as an escape, so it reaches the
    // entry name.
    python(scratch, kWriteRawNames,
           "'" + archive.string() + "' /abs.txt ../evil.txt 'a/../../evil2.txt' '..\\evil3.txt' last.txt");
    // The leading slash is dropped and the file lands in the target folder; the second entry is
    // refused, which ends extractAll.
    EXPECT_EQ(extractAll(archive), (std::vector<bool>{true, false}));
    EXPECT_EQ(readFileBytes(scratch.path() / "target/abs.txt"), "data of /abs.txt");

    // Each refused entry answers false, writes nothing and is passed over.
    ZipExtract unzip;
    ASSERT_TRUE(unzip.Open(archive.wstring().c_str()));
    std::vector<bool> answers;
    for (int i = 0; i < 5; ++i)
        answers.push_back(unzip.ExtractNext(target().c_str(), nullptr));
    // The three false answers in the middle are refusals, while the final one is for last.txt,
    // which is written.
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(readFileBytes(scratch.path() / "target/last.txt"), "data of last.txt");
    // One step up from the target is the scratch folder, where these names would have landed. For
    // example, a/../../evil2.txt goes into a, back to the target and then out of it.
    for (const char* name : {"evil.txt", "evil2.txt", "evil3.txt", "..\\evil3.txt"})
        EXPECT_FALSE(fs::exists(scratch.path() / name)) << name;
    EXPECT_FALSE(fs::exists("/abs.txt"));
}

TEST_F(ZipExtractTest, LongEntryNamesKeepTheirFullLength)
{
    // The name has 346 characters, more than the usual 255 or 260 of a fixed path buffer, while
    // each part stays below the 255 that common file systems allow.
    const std::string name = std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(100, 'f') + ".txt";
    EXPECT_EQ(extractAll(compress({name})), (std::vector<bool>{false}));
    EXPECT_EQ(readFileBytes(scratch.path() / "target" / name), "content of " + name);
}

TEST_F(ZipExtractTest, NotAnArchive)
{
    ZipExtract unzip;
    EXPECT_FALSE(unzip.Open(scratch.write("plain.txt", "not a zip").c_str()));
    // After a failed Open the object can still be called and answers false.
    EXPECT_FALSE(unzip.ExtractNext(target().c_str(), nullptr));
}

} // namespace
