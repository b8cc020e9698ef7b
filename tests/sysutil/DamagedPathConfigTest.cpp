/*
 * Feeds damaged copies of a path configuration to the path store and checks that each folder it
 * then reports lies under the root or is absolute, has no parent step inside and ends in a slash.
 */
#include "sysutil/kvzPath.h"

#include "platform/MutationRun.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cwctype>

namespace {

const std::string kPathConfig = R"(<?xml version="1.0"?>
<paths>
  <path name="Settings" location="config"/>
  <path name="Maps" location="/data/maps"/>
  <path name="Logs"/>
  <path name="Icons" location="icons\small"/>
  <path name="3dPresets" location="presets/3d/../3d"/>
  <path name="Temp" location="tmp/./x"/>
  <path name="Dump" location="D:\dump"/>
</paths>
)";

// Looks at the first characters alone: a leading slash, or a letter and a colon as in D:/dump/.
bool absolute(const std::wstring& path)
{
    return (!path.empty() && path[0] == L'/') || (path.size() >= 2 && std::iswalpha(path[0]) && path[1] == L':');
}

} // namespace

TEST(DamagedPathConfigTest, ADamagedFileSetsFoldersOnlyInsideTheRootOrWhereItSaysAbsolutely)
{
    ScratchFolder scratch;
    const std::wstring root = scratch.path().wstring();
    // The XML parser's own buffers stay well below 1 MB.
    readEachMutant(kPathConfig, 400, 71, 1 << 20, [&](const std::string& text) {
        // The store outlives a round, so a folder from an earlier text could otherwise remain and
        // be checked here.
        kvzPath::clear();
        scratch.write("pathconfig.xml", text);
        kvzPath::populate(root);
        for (int id = 0; id < kvzPath::StorePathsEnd; ++id) {
            const std::wstring folder = kvzPath::getPath(id, L"");
            if (folder.empty())
                continue;
            // The added slash keeps out a sibling folder whose name merely begins with the root's.
            EXPECT_TRUE(folder.rfind(root + L"/", 0) == 0 || absolute(folder)) << id;
            EXPECT_EQ(folder.find(L"/../"), std::wstring::npos) << id;
            EXPECT_EQ(folder.back(), L'/') << id;
        }
    });
    kvzPath::clear();
}
