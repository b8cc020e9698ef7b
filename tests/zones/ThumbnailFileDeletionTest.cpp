/*
 * Checks on real files in a scratch folder which companions ThumbnailFileDeleter::Delete removes
 * along with a thumbnail's file, and what it refuses. Two sibling folders are used: "study", which
 * is passed as the permitted root, and "other", whose files have to survive. A refusal shows as a
 * false result with the files still in place.
 */
#include "Zones/ThumbnailFileDeleter.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class ThumbnailFileDeletionTest : public ::testing::Test {
protected:
    ThumbnailFileDeletionTest()
    {
        fs::create_directories(study);
        fs::create_directories(outside);
    }
    fs::path put(const fs::path& file)
    {
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so the file is written and closed before put returns.
        std::ofstream(file) << "x";
        return file;
    }

    // Has to stay declared before study and outside, whose initialisers call scratch.path();
    // members are initialised in order of declaration.
    ScratchFolder scratch;
    fs::path study = scratch.path() / "study";
    fs::path outside = scratch.path() / "other";
};

TEST_F(ThumbnailFileDeletionTest, RawDataGoesWithItsSideFileFolderAndDicomCopy)
{
    put(study / "scan.raw");
    put(study / "scan.raw.xml");
    put(study / "scan" / "frames" / "0.bin");
    put(study / "scan.dcm");
    // Shares the beginning of the name but not the whole stem, so it must stay.
    put(study / "scan2.raw");
    EXPECT_TRUE(ThumbnailFileDeleter::Delete(study, study / "scan.raw"));
    for (const char* gone : {"scan.raw", "scan.raw.xml", "scan", "scan.dcm"})
        EXPECT_FALSE(fs::exists(study / gone)) << gone;
    EXPECT_TRUE(fs::exists(study / "scan2.raw"));
}

TEST_F(ThumbnailFileDeletionTest, OnlyRawDataAndVolumesTakeTheirFolder)
{
    put(study / "clip.avi");
    put(study / "clip" / "keep.txt");
    // The upper-case extension shows that the type is recognised regardless of case.
    put(study / "vol.VOL");
    put(study / "vol" / "slice.bin");
    EXPECT_TRUE(ThumbnailFileDeleter::Delete(study, study / "clip.avi"));
    EXPECT_TRUE(fs::exists(study / "clip" / "keep.txt"));
    EXPECT_TRUE(ThumbnailFileDeleter::Delete(study, study / "vol.VOL"));
    EXPECT_FALSE(fs::exists(study / "vol"));
}

TEST_F(ThumbnailFileDeletionTest, NothingOutsideTheStudyFolderOrThroughALinkIsTouched)
{
    const fs::path precious = put(outside / "scan.raw");
    put(outside / "scan" / "data.bin");
    put(outside / "scan.dcm");
    // Paths that lead out of the folder.
    for (const fs::path& path : {study / ".." / "other" / "scan.raw", outside / "scan.raw", fs::path("scan.raw")})
        EXPECT_FALSE(ThumbnailFileDeleter::Delete(study, path)) << path;
    // Links in the study folder to the outside files.
    fs::create_symlink(precious, study / "scan.raw");
    fs::create_directory_symlink(outside / "scan", study / "scan");
    fs::create_symlink(outside / "scan.dcm", study / "scan.dcm");
    EXPECT_FALSE(ThumbnailFileDeleter::Delete(study, study / "scan.raw"));
    // A folder under a link of the study is not the study.
    fs::create_directory_symlink(outside, study / "linked");
    // Here the file is an ordinary one and its parent folder is the link.
    EXPECT_FALSE(ThumbnailFileDeleter::Delete(study, study / "linked" / "scan.raw"));
    for (const fs::path& kept : {precious, outside / "scan" / "data.bin", outside / "scan.dcm"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    // The refused link stays as well. is_symlink looks at the link itself, while exists follows it
    // to its target.
    EXPECT_TRUE(fs::is_symlink(study / "scan.raw"));
}

} // namespace
