/*
 * Checks that a profile setting limits how many cine stores may exist at once, and that a store
 * hands back the clip description it was given. The fixture points the profile store at a scratch
 * folder for each test and takes it away again at the end.
 */
#include "Zones/CZoneCineStore.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class CineStoreCountTest : public ::testing::Test {
protected:
    CineStoreCountTest() { platform::ProfileStore::setFolder(folder.path()); }
    ~CineStoreCountTest() override { platform::ProfileStore::setFolder({}); }

    // A member, so it exists before the constructor body asks for its path and still stands while
    // the destructor body runs.
    ScratchFolder folder;
};

TEST_F(CineStoreCountTest, TheSettingBoundsHowManyStoresExist)
{
    EXPECT_TRUE(CZoneCineStore::CanSaveCine());
    {
        CZoneCineStore first;
        EXPECT_FALSE(CZoneCineStore::CanSaveCine()) << "one store by default";
        sysutil::WriteProfileInt(L"Settings\\Capture", L"CineMaxSaves", 2);
        EXPECT_TRUE(CZoneCineStore::CanSaveCine()) << "read on every call";
        CZoneCineStore second;
        EXPECT_FALSE(CZoneCineStore::CanSaveCine());
        EXPECT_EQ(first.GetBDisplay(), nullptr);
    }
    // With a limit of 1, a single store still counted would make the answer false.
    sysutil::WriteProfileInt(L"Settings\\Capture", L"CineMaxSaves", 1);
    EXPECT_TRUE(CZoneCineStore::CanSaveCine()) << "the count returns to 0";
}

TEST_F(CineStoreCountTest, TheSettersKeepTheClipDescription)
{
    CZoneCineStore store;
    EXPECT_EQ(store.GetModeID(), -1);
    EXPECT_EQ(store.GetSpecActiveSetting(), -1);
    EXPECT_FALSE(store.HasSpectralCine());
    store.SetModeID(20);
    store.SetSpecActiveSetting(2);
    store.SetHasSpectralCine(true);
    EXPECT_EQ(store.GetModeID(), 20);
    EXPECT_EQ(store.GetSpecActiveSetting(), 2);
    EXPECT_TRUE(store.HasSpectralCine());
}

} // namespace
