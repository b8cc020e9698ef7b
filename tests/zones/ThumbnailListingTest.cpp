/*
 * Tests the list behind the thumbnail strip: which files of a study it takes, their order, the
 * first visible index, and how finished pictures find their items. The fixture replaces the file
 * time function with a lookup by file name, so order does not depend on when files are written. A
 * test adds files, calls populate and reads Items; calling populate again relists the folder and
 * keeps what still fits. The last test leaves the replacement out and reads a real file's time.
 */
#include "Zones/ThumbnailList.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/CBitmap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CBitmap> picture(int width, int height)
{
    auto bitmap = std::make_unique<CBitmap>();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one. The pixels are left unset; the tests compare only the bitmap's address.
    EXPECT_TRUE(bitmap->CreateBitmap(width, height, 1, 32, nullptr));
    return bitmap;
}

// A study folder whose files carry the times the test gives them.
class ThumbnailListingTest : public ::testing::Test {
protected:
    ThumbnailListingTest()
    {
        // The function is static state of ThumbnailList but captures this fixture, so the
        // destructor has to take it out before times is gone. Names without an entry count as time
        // 0.
        ThumbnailList::SetFileTimeFunction([this](const std::wstring& path) {
            const auto found = times.find(std::filesystem::path(path).filename().string());
            return found == times.end() ? std::uint64_t{0} : found->second;
        });
    }
    ~ThumbnailListingTest() override { ThumbnailList::SetFileTimeFunction({}); }

    void add(const std::string& name, std::uint64_t time)
    {
        folder.write(name, "x");
        times[name] = time;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const ThumbnailInfo& item : list.Items())
            out.push_back(std::filesystem::path(item.path).filename().string());
        return out;
    }
    void populate(std::size_t visible = 5, int width = 108, int height = 96)
    {
        list.Populate(folder.path().wstring(), width, height, visible);
    }

    ScratchFolder folder;
    std::map<std::string, std::uint64_t> times;
    ThumbnailList list;
};

TEST_F(ThumbnailListingTest, TheStudyIsListedOldestFirstWithTheNewestShown)
{
    for (int i = 1; i <= 12; ++i) {
        // Newest first on disk: the order comes from the times alone.
        add("img" + std::to_string(i) + ".png", std::uint64_t(100 - i));
        // Time 1 would put a side file at the front if it were listed, so the check of the first
        // name would notice it.
        add("img" + std::to_string(i) + ".png.xml", 1);
    }
    std::filesystem::create_directories(folder.path() / "scan");
    times["scan"] = 0;
    add("notes.txt", 5);
    populate();
    ASSERT_EQ(list.Items().size(), 12u) << "side files, folders and other files are not listed";
    EXPECT_EQ(names().front(), "img12.png");
    EXPECT_EQ(names().back(), "img1.png");
    // With 12 items and 5 places the last full view starts at 12 - 5 = 7.
    EXPECT_EQ(list.FirstVisible(), 7u);
    // More places than items: the start stays at 0 instead of going below it.
    populate(20);
    EXPECT_EQ(list.FirstVisible(), 0u);
}

TEST_F(ThumbnailListingTest, FilesOfTheSameTimeAreAllListed)
{
    add("b.avi", 7);
    add("a.png", 7);
    add("c.jpg", 3);
    populate();
    // Equal times are ordered by name: a.png before b.avi, although b.avi was added first.
    EXPECT_EQ(names(), (std::vector<std::string>{"c.jpg", "a.png", "b.avi"}));
}

TEST_F(ThumbnailListingTest, RelistingKeepsThePicturesMade)
{
    add("a.png", 1);
    add("b.png", 2);
    populate();
    for (ThumbnailInfo& item : list.Items()) {
        item.picture = picture(108, 96);
        item.highlighted = true;
    }
    // The addresses are kept to show that the same bitmap survives relisting, not an equal one
    // made again.
    const CBitmap* first = list.Items()[0].picture.get();
    const CBitmap* second = list.Items()[1].picture.get();
    add("clip.avi", 3);
    populate();
    ASSERT_EQ(names(), (std::vector<std::string>{"a.png", "b.png", "clip.avi"}));
    EXPECT_EQ(list.Items()[0].picture.get(), first);
    EXPECT_EQ(list.Items()[1].picture.get(), second);
    EXPECT_TRUE(list.Items()[1].highlighted);
    EXPECT_EQ(list.Items()[2].picture, nullptr) << "only the new file needs a picture";
    EXPECT_FALSE(list.Items()[2].highlighted);

    // One dimension kept: the picture stays; both changed: it is made again.
    populate(5, 108, 90);
    EXPECT_EQ(list.Items()[0].picture.get(), first);
    // The size that counts is the picture's 108 x 96, from which both dimensions now differ.
    // Against the 108 x 90 of the previous call only the width has changed.
    populate(5, 120, 90);
    EXPECT_EQ(list.Items()[0].picture, nullptr);
    // A file gone takes its item with it.
    std::filesystem::remove(folder.path() / "b.png");
    populate();
    EXPECT_EQ(names(), (std::vector<std::string>{"a.png", "clip.avi"}));
}

TEST_F(ThumbnailListingTest, APictureGoesToTheItemOfItsPath)
{
    add("a.png", 1);
    add("b.png", 2);
    add("c.png", 3);
    populate();
    const std::wstring b = list.Items()[1].path;
    list.Items()[1].requested = true;
    // Asked for at index 1; "a.png" was removed since, so b is now at 0.
    ASSERT_TRUE(list.Remove(0, 5));
    auto made = picture(108, 96);
    // Taken before the move, which leaves made empty.
    const CBitmap* raw = made.get();
    // The index is no more than a hint, and the path decides: index 1 now holds c.png, yet the
    // picture lands at 0. Delivery also clears the requested flag.
    EXPECT_TRUE(list.TakePicture(1, b, std::move(made)));
    EXPECT_EQ(list.Items()[0].picture.get(), raw);
    EXPECT_FALSE(list.Items()[0].requested);
    EXPECT_EQ(list.Items()[1].picture, nullptr);
    // A second picture for the same path, or one for a path not listed, is dropped.
    EXPECT_FALSE(list.TakePicture(0, b, picture(108, 96)));
    EXPECT_FALSE(list.TakePicture(1, (folder.path() / "gone.png").wstring(), picture(108, 96)));
    // The path is right here, but an empty picture is refused too.
    EXPECT_FALSE(list.TakePicture(1, list.Items()[1].path, nullptr));
    EXPECT_EQ(list.Items()[0].picture.get(), raw);
}

TEST_F(ThumbnailListingTest, RemovingPullsTheViewBackAtTheEnd)
{
    for (int i = 0; i < 8; ++i)
        add("f" + std::to_string(i) + ".png", std::uint64_t(i));
    populate();
    ASSERT_EQ(list.FirstVisible(), 3u);
    // Index 8 is one past the last of 8 items, so nothing is removed.
    EXPECT_FALSE(list.Remove(8, 5));
    ASSERT_TRUE(list.Remove(7, 5));
    // 7 items with 5 places allow a start of 2 at most, so 3 is pulled back.
    EXPECT_EQ(list.FirstVisible(), 2u);
    list.SetFirstVisible(0);
    ASSERT_TRUE(list.Remove(0, 5));
    EXPECT_EQ(list.FirstVisible(), 0u) << "the end is still out of view";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(list.Remove(0, 5));
    // 3 items are fewer than the 5 places, and the start has to hold at 0 rather than wrap below
    // it, as it is unsigned.
    EXPECT_EQ(list.Items().size(), 3u);
    EXPECT_EQ(list.FirstVisible(), 0u);
}

TEST(ThumbnailFileTimeTest, AFileIsTimedByTheFileSystem)
{
    ScratchFolder folder;
    const auto before = std::chrono::system_clock::now();
    const std::wstring path = folder.write("a.png", "x");
    const std::uint64_t time = ThumbnailList::FileTimeOf(path);
    // 100-ns units since 1601.
    const auto unixSeconds = static_cast<std::int64_t>((time - 116444736000000000ull) / 10000000ull);
    const auto beforeSeconds = std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count();
    // Two seconds of slack allow for file systems that store coarse times.
    EXPECT_GE(unixSeconds, beforeSeconds - 2);
    EXPECT_LE(unixSeconds, beforeSeconds + 60);
    // A file that cannot be found has time 0.
    EXPECT_EQ(ThumbnailList::FileTimeOf(folder.file("missing.png")), 0u);
}

} // namespace
