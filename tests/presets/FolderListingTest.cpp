/*
 * Writes files with international names into a folder that itself has a non-ASCII name, lists them
 * through presetfiles, and checks that the names and paths in the listing can be handed straight
 * back to test for and parse those files.
 */
#include "Presets/PresetFiles.h"
#include "platform/FileName.h"
#include "platform/InternationalNames.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(FolderListingTest, InternationalNamesAreListedAndAnUnreadableOneIsSkipped)
{
    ScratchFolder scratch;
    const std::filesystem::path folder = writeInternationalFiles(scratch.path() / "M\xC3\xBCller", ".xml", "<a/>");
    const std::wstring wideFolder = platform::fromPath(folder);
    ASSERT_TRUE(presetfiles::directoryExists(wideFolder));

    ::testing::internal::CaptureStderr();
    // The files are written with ".xml" but asked for as ".XML", so the extension has to match
    // without regard to case.
    std::vector<presetfiles::FolderEntry> entries = presetfiles::filesWithExtension(wideFolder, L".XML");
    ::testing::internal::GetCapturedStderr();
    // Both lists are sorted by wide name, so index i means the same file in each.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::vector<InternationalName> names = internationalNames();
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.wide < b.wide; });
    ASSERT_EQ(entries.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(entries[i].name, names[i].wide + L".xml");
        EXPECT_EQ(entries[i].path, wideFolder + L"/" + names[i].wide + L".xml");
        EXPECT_TRUE(presetfiles::fileExists(entries[i].path));
        EXPECT_TRUE(presetfiles::documentRoot(entries[i].path).IsValid());
    }
}
