/*
 * Builds small study folders on disk and checks how the collection scans them, keeps its items
 * over a rescan, reads the store history and moves its current item. LoadImages() fills the list
 * from the folder; checks, selection and removal then work on that list, and a toggled check also
 * updates the file queue if one is attached. The fixture gives each test a fresh folder and an
 * empty collection, so files must be stored before the scan that should find them.
 */
#include "widgets/CImageCollection.h"

#include "platform/FolderListing.h"
#include "platform/ScratchFolder.h"
#include "platform/Window.h"
#include "widgets/CCollectionMessageWnd.h"
#include "widgets/CFileQueue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds the XML of a side file with one attempt per argument. A null pointer gives an attempt
// without the stored attribute, which is not the same input as an empty one.
std::string history(std::initializer_list<const char*> attempts)
{
    std::string xml = "<?xml version=\"1.0\"?><object><dicomstoragehistory>";
    for (const char* stored : attempts)
        xml += stored ? std::string("<attempt stored=\"") + stored + "\"/>" : std::string("<attempt/>");
    return xml + "</dicomstoragehistory></object>";
}

std::vector<std::wstring> itemNames(const CImageCollection& collection)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < collection.GetCount(); ++i) {
        const std::wstring path = collection.GetPath(i).str();
        // Without a slash rfind() returns npos, and npos + 1 is 0, so the whole path would be
        // taken.
        names.push_back(path.substr(path.rfind(L'/') + 1));
    }
    return names;
}

class ImageCollectionTest : public ::testing::Test {
protected:
    CString folder() const { return CString(m_study.path().wstring()); }
    CString file(const char* name) const { return CString(m_study.file(name)); }
    // Compares the full path text, case included, and gives -1 for a file that is not listed.
    // Positions can change with a scan or a removal, so look them up again afterwards.
    int indexOf(const char* name) const
    {
        for (int i = 0; i < m_collection.GetCount(); ++i)
            if (m_collection.GetPath(i) == file(name))
                return i;
        return -1;
    }

    ScratchFolder m_study;
    CImageCollection m_collection;
};

TEST_F(ImageCollectionTest, AScanKeepsImagesCinesAndVolumesAndTheReports)
{
    for (const char* name : {"a.jpg", "a.jpg.xml", "B.AVI", "c.vol", "c/volume.3dd.xml", "study.xml", "r.RPT.XML",
                             "notes.txt", "x.mp4"})
        m_study.store(name, name);
    m_collection.LoadImages(folder(), true);

    // The expected names come from the folder listing itself, because the items keep its order and
    // that order is not fixed here.
    std::vector<std::wstring> expected;
    for (const auto& entry : platform::listFolder(folder().str(), L"*.*"))
        if (entry.name == L"a.jpg" || entry.name == L"B.AVI" || entry.name == L"c.vol")
            expected.push_back(entry.name);
    EXPECT_EQ(itemNames(m_collection), expected);
    EXPECT_EQ(m_collection.GetPath(indexOf("B.AVI")), folder() + L"/B.AVI");
    // Of the XML files only r.RPT.XML counts as a report; a.jpg.xml and study.xml do not.
    ASSERT_EQ(m_collection.GetReportCount(), 1);
    EXPECT_EQ(m_collection.GetReport(0), file("r.RPT.XML"));
    // An index past the end or below zero gives an empty text, for reports and items alike.
    EXPECT_EQ(m_collection.GetReport(1), L"");
    EXPECT_EQ(m_collection.GetReport(-1), L"");
    EXPECT_EQ(m_collection.GetPath(3), L"");
    EXPECT_EQ(m_collection.GetPath(-1), L"");

    // An empty folder text empties the collection and leaves the current item.
    m_collection.m_selected = 2;
    m_collection.LoadImages(CString(), true);
    EXPECT_EQ(m_collection.GetCount(), 0);
    EXPECT_EQ(m_collection.GetReportCount(), 0);
    EXPECT_EQ(m_collection.m_selected, 2);
}

TEST_F(ImageCollectionTest, ARescanKeepsSurvivorsAndTakesNewChecksFromTheQueue)
{
    for (const char* name : {"a.jpg", "B.AVI", "c.vol"})
        m_study.store(name, name);
    m_study.store("c.vol.xml", history({"1"}));
    CFileQueue queue;
    m_collection.m_fileQueue = &queue;
    // With false the scan leaves the store history unread, so c.vol has no status although its
    // side file records a success.
    m_collection.LoadImages(folder(), false);
    ASSERT_EQ(m_collection.GetCount(), 3);
    EXPECT_EQ(m_collection.GetDcmStoreStatus(indexOf("c.vol")), eDcmStrNone);
    // SetImageCheck() sets only the mark even with a queue attached; ToggleImageCheck() is the
    // call that queues files.
    m_collection.SetImageCheck(indexOf("B.AVI"), 1);
    EXPECT_EQ(queue.GetSize(), 0);
    auto& survivor = m_collection.m_wnd->m_items[indexOf("c.vol")];
    // The picture's address serves as a tag: if the item has the same pointer after the rescan, it
    // was kept and not built anew.
    survivor.thumbnail = GdiThumbnail(std::make_unique<Gdiplus::Bitmap>(3, 2), nullptr);
    const Gdiplus::Bitmap* picture = survivor.thumbnail.bitmap.get();

    std::filesystem::remove(m_study.path() / "a.jpg");
    m_study.store("d.png", "d");
    // The queue gets the name in capitals while the file is d.png, so the match has to ignore
    // case.
    queue.AddToQueue(file("D.PNG"));
    // c.vol is queued as well, but it is already in the list. Survivors keep their own check, so
    // it must stay 0.
    queue.AddToQueue(file("c.vol"));
    m_collection.LoadImages(folder(), true);

    ASSERT_EQ(m_collection.GetCount(), 3);
    EXPECT_EQ(indexOf("a.jpg"), -1);
    EXPECT_EQ(m_collection.GetImageCheck(indexOf("B.AVI")), 1);
    EXPECT_EQ(m_collection.GetImageCheck(indexOf("c.vol")), 0);
    EXPECT_EQ(m_collection.GetImageCheck(indexOf("d.png")), 1);
    // A survivor keeps its status too: the rescan with true does not read its history.
    EXPECT_EQ(m_collection.GetDcmStoreStatus(indexOf("c.vol")), eDcmStrNone);
    EXPECT_EQ(m_collection.m_wnd->m_items[indexOf("c.vol")].thumbnail.bitmap.get(), picture);

    // Taken out and scanned again, the history is read.
    m_collection.RemoveImage(file("c.vol"));
    m_collection.LoadImages(folder(), true);
    EXPECT_EQ(m_collection.GetDcmStoreStatus(indexOf("c.vol")), eDcmStrSuccess);
}

TEST_F(ImageCollectionTest, StoreStatusFollowsTheStoreHistory)
{
    // Any stored value other than 0 counts as a success, as the 7 shows; 0, an empty value and a
    // missing attribute count as failures. Both kinds together give the mixed status. No attempts,
    // unreadable XML and a missing side file all give none.
    const struct {
        const char* name;
        const char* sideFile;
        eDcmStrStatus status;
    } cases[] = {
        {"mixed.png", "<object><dicomstoragehistory><attempt stored=\"1\"/><attempt stored=\"0\"/></dicomstoragehistory></object>", eDcmStrMixed},
        {"failed.png", "<object><dicomstoragehistory><attempt stored=\"0\"/><attempt/><attempt stored=\"\"/></dicomstoragehistory></object>", eDcmStrFailed},
        {"stored.png", "<object><dicomstoragehistory><attempt stored=\"1\"/><attempt stored=\"7\"/></dicomstoragehistory></object>", eDcmStrSuccess},
        {"empty.png", "<object><dicomstoragehistory/></object>", eDcmStrNone},
        {"broken.png", "this is not XML <", eDcmStrNone},
        {"none.png", nullptr, eDcmStrNone},
    };
    for (const auto& c : cases) {
        m_study.store(c.name, "picture");
        if (c.sideFile)
            m_study.store(std::string(c.name) + ".xml", c.sideFile);
    }
    // A volume with a data folder keeps its history there, not in its side file.
    m_study.store("v.vol", "volume");
    // The two histories contradict each other on purpose: 0 in the side file, 1 in the data
    // folder. The status shows which one was read; w.vol has no data folder and falls back to its
    // side file.
    m_study.store("v.vol.xml", history({"0"}));
    m_study.store("v/volume.3dd.xml", history({"1"}));
    m_study.store("w.vol", "volume");
    m_study.store("w.vol.xml", history({"0"}));

    m_collection.LoadImages(folder(), true);
    for (const auto& c : cases)
        EXPECT_EQ(m_collection.GetDcmStoreStatus(indexOf(c.name)), c.status) << c.name;
    EXPECT_EQ(m_collection.GetDcmStoreStatus(indexOf("v.vol")), eDcmStrSuccess);
    EXPECT_EQ(m_collection.GetDcmStoreStatus(indexOf("w.vol")), eDcmStrFailed);
    EXPECT_EQ(m_collection.GetDcmStoreStatus(99), eDcmStrNone);
}

TEST_F(ImageCollectionTest, TogglingARawItemQueuesItWithItsSideFileAndDataFolder)
{
    for (const char* name : {"loop.raw", "loop.raw.xml", "loop/frames.b8", "loop/deep/more.t", "shot.png"})
        m_study.store(name, name);
    CFileQueue queue;
    m_collection.m_fileQueue = &queue;
    m_collection.LoadImages(folder(), false);
    const int raw = indexOf("loop.raw");

    // Toggling on queues the item, its side file and the whole tree of the folder that shares its
    // name, subfolders included.
    EXPECT_TRUE(m_collection.ToggleImageCheck(raw));
    EXPECT_EQ(m_collection.GetImageCheck(raw), 1);
    // A set, so the order in which the folder is walked does not matter.
    std::set<CString> expected;
    for (const char* name : {"loop.raw", "loop.raw.xml", "loop/frames.b8", "loop/deep/more.t"})
        expected.insert(file(name));
    EXPECT_EQ(queue.GetFilesName(), expected);

    // Toggling off has to take out all four files again, not just the item itself.
    EXPECT_TRUE(m_collection.ToggleImageCheck(raw));
    EXPECT_EQ(m_collection.GetImageCheck(raw), 0);
    EXPECT_EQ(queue.GetSize(), 0);
    // The list holds two items, so 7 and -1 are out of range; such calls change nothing and return
    // false.
    EXPECT_FALSE(m_collection.ToggleImageCheck(7));
    EXPECT_FALSE(m_collection.ToggleImageCheck(-1));
    EXPECT_FALSE(m_collection.SetImageCheck(7, 1));

    // Without a queue the check is a mark only.
    m_collection.m_fileQueue = nullptr;
    const int png = indexOf("shot.png");
    // Any value other than 0 is stored as 1, which keeps the later toggle a plain switch.
    EXPECT_TRUE(m_collection.SetImageCheck(png, 5));
    EXPECT_EQ(m_collection.GetImageCheck(png), 1);
    EXPECT_TRUE(m_collection.ToggleImageCheck(png));
    EXPECT_EQ(m_collection.GetImageCheck(png), 0);
    EXPECT_EQ(queue.GetSize(), 0);
}

TEST_F(ImageCollectionTest, TheCurrentItemStopsAtBothEnds)
{
    for (const char* name : {"a.png", "b.png", "c.png"})
        m_study.store(name, name);
    m_collection.LoadImages(folder(), false);
    // A step beyond either end returns false and leaves the position alone; it does not wrap
    // round.
    EXPECT_FALSE(m_collection.SelectPrevImage());
    EXPECT_EQ(m_collection.m_selected, 0);
    EXPECT_TRUE(m_collection.SelectNextImage());
    EXPECT_TRUE(m_collection.SelectNextImage());
    EXPECT_FALSE(m_collection.SelectNextImage());
    EXPECT_EQ(m_collection.m_selected, 2);
    EXPECT_TRUE(m_collection.SelectPrevImage());
    EXPECT_EQ(m_collection.m_selected, 1);

    // RemoveImage matches the exact text and leaves the current item.
    const CString first = m_collection.GetPath(0);
    const CString second = m_collection.GetPath(1);
    CString shouted = first;
    // MakeUpper() changes the copy in place. The path then differs in case, and nothing is
    // removed.
    m_collection.RemoveImage(shouted.MakeUpper());
    EXPECT_EQ(m_collection.GetCount(), 3);
    m_collection.RemoveImage(first);
    EXPECT_EQ(m_collection.GetCount(), 2);
    EXPECT_EQ(m_collection.GetPath(0), second);
    // The position stays 1 while the list moves up, so it now stands for the item that was third.
    EXPECT_EQ(m_collection.m_selected, 1);

    m_collection.RemoveImages();
    EXPECT_EQ(m_collection.GetCount(), 0);
    // Unlike a scan with an empty folder text, RemoveImages() also resets the current item.
    EXPECT_EQ(m_collection.m_selected, 0);
}

TEST_F(ImageCollectionTest, FileKindsAndTheImageCountOfAFolder)
{
    // In these cases every video is also an image, never the reverse. The ending decides
    // regardless of case, and "B 1.0.b8" shows that the text after the last dot is what counts.
    const struct {
        const wchar_t* path;
        bool image;
        bool video;
    } cases[] = {
        {L"x.XML", false, false}, {L"x.GTV", true, true},  {L"x.png", true, false},  {L"CLIP.MKV", true, true},
        {L"x.raw", true, true},   {L"x.mp4", false, false}, {L"B 1.0.b8", true, true}, {L"shot.jpg", true, false},
        {L"x.avi", true, true},   {L"notes.txt", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CImageCollection::IsImageFile(c.path), c.image) << c.path;
        EXPECT_EQ(CImageCollection::IsVideoFile(c.path), c.video) << c.path;
    }

    for (const char* name : {"a/b/one.png", "a/b/two.JPG", "a/b/three.vol", "a/b/one.png.xml", "a/b/sub/four.png",
                             "a/b/skip.txt"})
        m_study.store(name, name);
    // Counts one.png, two.JPG and three.vol; the side file, the text file and the picture in the
    // subfolder are left out. A trailing slash makes no difference, and a missing folder counts as
    // 0.
    EXPECT_EQ(CImageCollection::GetImageCount(CString(m_study.wide(L"/a/b/"))), 3);
    EXPECT_EQ(CImageCollection::GetImageCount(CString(m_study.wide(L"/a/b"))), 3);
    EXPECT_EQ(CImageCollection::GetImageCount(CString(m_study.wide(L"/a/missing"))), 0);
}

TEST_F(ImageCollectionTest, CreateMakesOneHiddenWindowThatDiesWithTheCollection)
{
    HWND window = nullptr;
    {
        CImageCollection collection;
        // The window object exists from the start, but it has no window handle until Create().
        EXPECT_EQ(collection.m_wnd->GetSafeHwnd(), nullptr);
        EXPECT_TRUE(collection.Create());
        window = collection.m_wnd->GetSafeHwnd();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(platform::isWindow(window));
        // A second Create() succeeds and keeps the existing window.
        EXPECT_TRUE(collection.Create());
        EXPECT_EQ(collection.m_wnd->GetSafeHwnd(), window);
    }
    // The handle was copied out of the scope so that it can be tested after the collection is
    // gone.
    EXPECT_FALSE(platform::isWindow(window));
}

} // namespace
