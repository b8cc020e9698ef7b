/*
 * Checks the disk space item and the CD burning item: when they warn, when they are visible and
 * which pixels they draw. The disk item gets its sizes from two static query functions, which the
 * fixture points at its own freeBytes and totalBytes. A test sets a size, calls update() and then
 * looks at the log, the numbers or a small bitmap.
 */
#include "StatusItemFixture.h"

#include "commonui/CStatusBurning.h"
#include "commonui/CStatusDiskSpace.h"
#include "commonui/LocalizedText.h"
#include "foundation/KvzTString.h"
#include "sysutil/LogLineCapture.h"

#include <cmath>

namespace {

constexpr unsigned long long kGB = 1024ull * 1024 * 1024;

class DiskSpace : public StatusItems {
protected:
    DiskSpace()
    {
        // The warnings are found in the log by these two texts, joined with a dash.
        KvzTString::loadStringTable(scratch.write("strings.txt", "main.diskspace.low.title=Disk almost full\n"
                                                                 "main.diskspace.low.message=Free some space\n"));
        std::filesystem::create_directories(scratch.path() / "patients");
        kvzPath::setPath(kvzPath::PatientInfo, scratch.file("patients") + L"/");
        CStatusDiskSpace::setSizeQueries([this](const std::wstring&) { return freeBytes; },
                                         [this](const std::wstring&) { return totalBytes; });
        icon("diskspace.png", 24, 20, 0xFF0000FF);
        icon("burn.png", 6, 6, 0xFF123456);
    }
    ~DiskSpace() override
    {
        CStatusFactory::destroyInstance();
        // The queries are static and hold this fixture, so they must not outlive it. Passing
        // nullptr brings back the file system's own.
        CStatusDiskSpace::setSizeQueries(nullptr, nullptr);
        KvzTString::unloadStringTable();
    }

    CStatusDiskSpace& disk()
    {
        // Added on first use and then kept, so repeated calls work on one item.
        if (!m_disk)
            m_disk = static_cast<CStatusDiskSpace*>(&add<CStatusDiskSpace>());
        return *m_disk;
    }
    IStatusItem& item() { return disk(); }
    // The warnings the updates logged, one update per free size.
    std::vector<std::wstring> warningsFor(std::initializer_list<double> gigabytes)
    {
        const auto lines = LogLineCapture::during([&] {
            for (double g : gigabytes) {
                // The fraction is applied before the cut to whole bytes, so 0.5 is half a gigabyte
                // and not zero.
                freeBytes = kvz::FileSize(static_cast<unsigned long long>(g * kGB));
                disk().update();
            }
        });
        return linesWith(lines, L"Disk almost full - Free some space");
    }

    kvz::FileSize freeBytes{45 * kGB};
    // With this total the free gigabytes divided by ten are the percentage: 250 gives 25.
    kvz::FileSize totalBytes{1000 * kGB};

private:
    CStatusDiskSpace* m_disk = nullptr;
};

constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kDiskRed = 0xFFFF0000;
constexpr QRgb kDarkGreen = 0xFF007F00;
constexpr QRgb kDarkRed = 0xFF7F0000;

} // namespace

TEST_F(DiskSpace, WarnsWhenTheFreeSpaceFirstDropsBelowThirtyGigabytes)
{
    // The step from 45 to 25 warns, 20 is still the same shortage, 35 ends it, and 28 warns again,
    // which makes two.
    const auto warnings = warningsFor({45, 25, 20, 35, 28});
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(disk().freeGigabytes(), 28);
}

TEST_F(DiskSpace, WarnsAtEveryUpdateBelowOneGigabyte)
{
    // Below one gigabyte an earlier warning doesn't silence the next.
    EXPECT_EQ(warningsFor({0.5, 0.5, 0.5}).size(), 3u);
}

TEST_F(DiskSpace, PieOfAQuarterFree)
{
    freeBytes = kvz::FileSize(250 * kGB);
    disk().update();
    EXPECT_EQ(disk().freePercentage(), 25);
    // With this much space free the item would stay hidden, so its setting turns it on;
    // updateVisibleState() then takes the setting over.
    setting(L"DiskSpace", 1);
    item().updateVisibleState();
    Gdiplus::Bitmap target(40, 20);
    EXPECT_EQ(draw(disk(), target, CRect(0, 0, 40, 20)), 24);
    // Disk ellipses: x 18..38, upper top 4.4 and lower 7.6, 8 high: the
    // upper centre (28, 8.4).
    EXPECT_EQ(at(target, 30, 10), kGreen);  // 0 to 90 degrees: lower right of the top
    EXPECT_EQ(at(target, 26, 10), kDiskRed);    // lower left of the top
    EXPECT_EQ(at(target, 26, 6), kDiskRed);     // upper half of the top
    EXPECT_EQ(at(target, 33, 13), kDarkGreen); // front side, right quarter
    EXPECT_EQ(at(target, 23, 13), kDarkRed);   // front side, left quarter
    // The 24 pixels used lie at the right end, from x = 16 on, and the rest of the target stays
    // transparent.
    EXPECT_EQ(qAlpha(at(target, 10, 10)), 0);
}

TEST_F(DiskSpace, ThreeQuartersFreeMakesTheWholeFrontGreen)
{
    freeBytes = kvz::FileSize(750 * kGB);
    disk().update();
    Gdiplus::Bitmap target(40, 20);
    setting(L"DiskSpace", 1);
    item().updateVisibleState();
    draw(disk(), target, CRect(0, 0, 40, 20));
    // 750 of 1000 is 270 degrees, clockwise from the right. That covers the whole lower half, the
    // part seen as the front side, and the upper left quarter of the top, where (26, 6) lies.
    EXPECT_EQ(at(target, 33, 13), kDarkGreen);
    EXPECT_EQ(at(target, 23, 13), kDarkGreen);
    EXPECT_EQ(at(target, 26, 6), kGreen);
}

TEST_F(DiskSpace, UnreadableSizesDrawTheRedDiskWithAQuestionMark)
{
    freeBytes = kvz::FileSize(25 * kGB);
    disk().update();
    // A size with all bits set counts as unreadable: the percentage becomes -1, but the gigabytes
    // keep the last good value of 25.
    freeBytes = kvz::FileSize(~0ull);
    disk().update();
    EXPECT_EQ(disk().freePercentage(), -1);
    EXPECT_EQ(disk().freeGigabytes(), 25);
    EXPECT_TRUE(item().isVisible());
    Gdiplus::Bitmap target(40, 20);
    EXPECT_EQ(draw(disk(), target, CRect(0, 0, 40, 20)), 24);
    EXPECT_EQ(at(target, 33, 13), kDarkRed);
    EXPECT_EQ(at(target, 20, 8), kDiskRed);
    // One white pixel anywhere in the item is enough, so the check doesn't depend on the exact
    // shape of the glyph.
    bool white = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 16; x < 40; ++x)
            white = white || at(target, x, y) == 0xFFFFFFFF;
    EXPECT_TRUE(white);
}

TEST_F(DiskSpace, VisibilityBeforeAndAfterUpdates)
{
    // Visible until a first reading exists; 100 GB free then hides it.
    EXPECT_TRUE(item().isVisible());
    freeBytes = kvz::FileSize(100 * kGB);
    disk().update();
    EXPECT_FALSE(item().isVisible());
    Gdiplus::Bitmap target(40, 20);
    EXPECT_EQ(draw(disk(), target, CRect(0, 0, 40, 20)), 0);
}

TEST_F(DiskSpace, RealFolderGivesItsVolumesFreeShare)
{
    // The volume's free space moves with whatever else writes to it: the
    // item is checked against the very readings it took.
    std::vector<std::wstring> asked;
    kvz::FileSize free;
    kvz::FileSize total;
    CStatusDiskSpace::setSizeQueries(
        [&](const std::wstring& path) {
            asked.push_back(path);
            return free = kvz::FileSize::freeSpace(path);
        },
        [&](const std::wstring& path) {
            asked.push_back(path);
            return total = kvz::FileSize::diskSize(path);
        });
    LogLineCapture::during([&] { disk().login(); });
    // The queries refer to local variables, so they are removed as soon as the reading is done.
    CStatusDiskSpace::setSizeQueries(nullptr, nullptr);
    const std::wstring patients = scratch.file("patients") + L"/";
    // One login asks once for the free and once for the total size, both for the patient folder.
    EXPECT_EQ(asked, (std::vector<std::wstring>{patients, patients}));
    ASSERT_TRUE(free.isValid() && total.isValid());
    const double expected = 100.0 * static_cast<double>(free.totalBytes()) / static_cast<double>(total.totalBytes());
    // Half a point leaves room for rounding to a whole percentage.
    EXPECT_NEAR(disk().freePercentage(), expected, 0.5);
    // The gigabytes are cut off, not rounded: 28.9 would give 28.
    EXPECT_EQ(disk().freeGigabytes(), static_cast<int>(free.convert(kvz::FileSize::GB)));
}

TEST_F(DiskSpace, TheVolumeQueriesAreTheFileSystemsOwnByDefault)
{
    CStatusDiskSpace::setSizeQueries(nullptr, nullptr);
    LogLineCapture::during([&] { disk().update(); });
    EXPECT_GE(disk().freePercentage(), 0);
    EXPECT_LE(disk().freePercentage(), 100);
    kvzPath::setPath(kvzPath::PatientInfo, scratch.file("missing/patients") + L"/");
    // The default queries can't read a missing folder, which shows as -1 and not as 0 percent.
    disk().update();
    EXPECT_EQ(disk().freePercentage(), -1);
}

TEST_F(DiskSpace, BurningItemFollowsItsSettingAndState)
{
    // Without a burning item the call has no effect: no state is kept and no redraw is requested.
    CStatusBurning::setState(true);
    EXPECT_FALSE(CStatusBurning::isBurning());
    EXPECT_EQ(redraws, 0);

    IStatusItem& burning = add<CStatusBurning>();
    CStatusBurning::setState(true);
    CStatusBurning::setState(true);
    // Both calls request a redraw, even though the second changes nothing.
    EXPECT_EQ(redraws, 2);
    burning.updateVisibleState();
    Gdiplus::Bitmap target(10, 6);
    // Burning alone doesn't show the item; its setting has to be on as well.
    EXPECT_FALSE(burning.isVisible());
    EXPECT_EQ(draw(burning, target, CRect(0, 0, 10, 6)), 0);
    setting(L"CDBurning", 1);
    burning.updateVisibleState();
    EXPECT_EQ(draw(burning, target, CRect(0, 0, 10, 6)), 6);
    // The icon, 6 wide, sits at the right end of the 10 wide target, from x = 4 to 9, so x = 7
    // hits it.
    EXPECT_EQ(at(target, 7, 3), 0xFF123456);
}
