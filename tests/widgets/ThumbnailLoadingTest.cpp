// The thumbnails of a collection's items are made in the background for the
// items some view shows (two more on each side), reach the items on the GUI
// thread through the collection's hidden window, and are released when no
// view shows their items any more.

#include "platformgui/QtTestApp.h"

#include "StudyPictures.h"
#include "platform/Window.h"
#include "platform/gui/GuiMessagePump.h"
#include "widgets/CCollectionMessageWnd.h"
#include "widgets/CImageCollection.h"
#include "widgets/CWidgetsApp.h"
#include "widgets/ThumbnailWorkers.h"

#include <boost/signals2/connection.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Indexes = std::set<int>;

Indexes span(int first, int last)
{
    Indexes all;
    for (int i = first; i <= last; ++i)
        all.insert(i);
    return all;
}

Indexes operator+(Indexes a, const Indexes& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// A colour for each picture, so that a thumbnail tells whose it is.
QColor colourOf(int n)
{
    return QColor(10 + n * 5, 200 - n * 4, (n * 37) % 256);
}

// A study folder of pictures with a collection over it, shown on this
// thread's window; records the items whose thumbnails it is told of.
class Study {
public:
    explicit Study(int pictures)
    {
        for (int n = 0; n < pictures; ++n)
            studypictures::solid(folder, "p" + std::to_string(n) + ".png", 8, 6, colourOf(n));
        collection = std::make_unique<CImageCollection>();
        collection->LoadImages(CString(folder.path().wstring()), false);
        EXPECT_EQ(collection->GetCount(), pictures);
    }
    void create()
    {
        ASSERT_TRUE(collection->Create());
        connection = collection->Register([this](int index) { stored.insert(index); });
    }
    std::vector<CollectionItem>& items() { return collection->m_wnd->m_items; }
    bool loading(int index) { return items()[index].loader != nullptr; }
    // Runs the message loop until no load is under way.
    bool settle()
    {
        return runQtUntil(
            [&] {
                for (const CollectionItem& item : items())
                    if (item.loader)
                        return false;
                return true;
            },
            // The workers run at the lowest priority: on a busy machine the
            // loads take their time.
            120000);
    }
    Indexes holding()
    {
        Indexes with;
        for (std::size_t i = 0; i < items().size(); ++i)
            if (items()[i].thumbnail.bitmap)
                with.insert(static_cast<int>(i));
        return with;
    }
    // The colour of the picture the item's file holds, by its name.
    QColor fileColour(int index)
    {
        const std::wstring path = collection->GetPath(index).str();
        return colourOf(std::stoi(path.substr(path.rfind(L"/p") + 2)));
    }
    QColor thumbnailColour(int index) { return QColor(items()[index].thumbnail.bitmap->image().pixel(1, 1)); }

    ScratchFolder folder;
    std::unique_ptr<CImageCollection> collection;
    boost::signals2::scoped_connection connection;
    Indexes stored;
};

class ThumbnailLoadingTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
    GuiMessagePump pump;
};

// A message-only window that keeps the thumbnail results it is sent.
class ResultWnd : public CWnd {
public:
    std::vector<std::pair<std::unique_ptr<ThumbnailRequest>, std::unique_ptr<GdiThumbnail>>> results;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_THUMBNAIL_READY)
            results.emplace_back(reinterpret_cast<ThumbnailRequest*>(wParam), reinterpret_cast<GdiThumbnail*>(lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST_F(ThumbnailLoadingTest, TheItemsOfEveryViewWidenedByTwoGetThumbnails)
{
    const struct {
        int pictures;
        std::vector<std::pair<int, int>> views;
        Indexes loaded;
    } cases[] = {
        {40, {{10, 16}}, span(8, 17)},
        {3, {{0, 6}}, span(0, 2)},
        {40, {{0, 6}, {30, 36}}, span(0, 7) + span(28, 37)},
    };
    for (const auto& c : cases) {
        Study study(c.pictures);
        study.create();
        std::vector<std::function<void(int, int)>> views;
        for (std::size_t v = 0; v < c.views.size(); ++v) {
            views.push_back(study.collection->GetRangeFunction(&c.views[v]));
            views.back()(c.views[v].first, c.views[v].second);
        }
        ASSERT_TRUE(study.settle());
        EXPECT_EQ(study.stored, c.loaded) << c.pictures;
        EXPECT_EQ(study.holding(), c.loaded) << c.pictures;
        for (int i : c.loaded)
            EXPECT_EQ(study.thumbnailColour(i), study.fileColour(i)) << i;
    }
}

TEST_F(ThumbnailLoadingTest, AFreshRangeCountsInOtherPassesAndAnUnchangedOneRunsNone)
{
    Study study(40);
    study.create();
    auto first = study.collection->GetRangeFunction(&study);
    first(0, 0);
    EXPECT_FALSE(study.loading(0));
    ASSERT_TRUE(study.settle());
    EXPECT_TRUE(study.stored.empty());

    int other = 0;
    auto second = study.collection->GetRangeFunction(&other);
    second(30, 36);
    ASSERT_TRUE(study.settle());
    EXPECT_EQ(study.stored, span(0, 1) + span(28, 37));

    // The same range again runs no pass: a thumbnail taken away stays away.
    study.stored.clear();
    study.items()[30].thumbnail.reset();
    second(30, 36);
    EXPECT_FALSE(study.loading(30));
    ASSERT_TRUE(study.settle());
    EXPECT_TRUE(study.stored.empty());
    second(30, 37);
    EXPECT_TRUE(study.loading(30));
    ASSERT_TRUE(study.settle());
    EXPECT_EQ(study.stored, (Indexes{30, 38}));
}

TEST_F(ThumbnailLoadingTest, ThumbnailsOfItemsNoViewShowsAreReleasedAtTheNextPass)
{
    Study study(40);
    // Without a window the pictures are made at once.
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(study.collection->GetBitmap(i), nullptr);
    study.create();
    int a = 0, b = 0, c = 0;
    auto viewA = study.collection->GetRangeFunction(&a);
    auto viewB = study.collection->GetRangeFunction(&b);
    viewA(0, 6);
    EXPECT_EQ(study.holding(), span(0, 7));
    viewB(30, 36);
    ASSERT_TRUE(study.settle());
    EXPECT_EQ(study.holding(), span(0, 7) + span(28, 37));

    // A view whose function is gone counts no more from the next pass on.
    viewA = nullptr;
    EXPECT_EQ(study.collection->m_wnd->m_ranges.size(), 2u);
    viewB(30, 37);
    EXPECT_EQ(study.collection->m_wnd->m_ranges.size(), 1u);
    ASSERT_TRUE(study.settle());
    EXPECT_EQ(study.holding(), span(28, 38));

    // A second function of the same owner takes the first one's place: the
    // first still runs passes, but its range no longer counts.
    auto replaced = study.collection->GetRangeFunction(&c);
    auto replacing = study.collection->GetRangeFunction(&c);
    replaced(10, 16);
    EXPECT_FALSE(study.loading(12));
    ASSERT_TRUE(study.settle());
    EXPECT_EQ(study.holding(), span(0, 1) + span(28, 38));
}

TEST_F(ThumbnailLoadingTest, AResultForAnItemScrolledOutIsDroppedAndLoadedAgainWhenShown)
{
    Study study(40);
    study.create();
    auto view = study.collection->GetRangeFunction(&study);
    view(0, 6);
    EXPECT_TRUE(study.loading(3));
    view(30, 36);
    ASSERT_TRUE(study.settle());
    EXPECT_EQ(study.stored, span(28, 37));
    EXPECT_EQ(study.holding(), span(28, 37));

    study.stored.clear();
    view(0, 6);
    ASSERT_TRUE(study.settle());
    EXPECT_EQ(study.stored, span(0, 7));
}

TEST_F(ThumbnailLoadingTest, ResultsFindTheirItemsByPathAfterARemoval)
{
    Study study(3);
    study.create();
    auto view = study.collection->GetRangeFunction(&study);
    view(0, 6);
    study.collection->RemoveImage(study.collection->GetPath(0));
    ASSERT_TRUE(study.settle());
    EXPECT_EQ(study.stored, (Indexes{0, 1}));
    ASSERT_EQ(study.holding(), (Indexes{0, 1}));
    for (int i : {0, 1})
        EXPECT_EQ(study.thumbnailColour(i), study.fileColour(i)) << i;
}

TEST_F(ThumbnailLoadingTest, GetBitmapMakesThePictureAtOnceOnlyBeforeTheWindowExists)
{
    Study study(3);
    Gdiplus::Bitmap* now = study.collection->GetBitmap(2);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetWidth(), 8u);
    EXPECT_EQ(study.collection->GetBitmap(2), now);
    EXPECT_EQ(study.collection->GetBitmap(3), nullptr);
    EXPECT_EQ(study.collection->GetBitmap(-1), nullptr);

    // With a window and no view the load's result is dropped.
    study.create();
    EXPECT_EQ(study.collection->GetBitmap(0), nullptr);
    EXPECT_TRUE(study.loading(0));
    ASSERT_TRUE(study.settle());
    EXPECT_TRUE(study.stored.empty());
    EXPECT_EQ(study.collection->GetBitmap(0), nullptr);
    ASSERT_TRUE(study.settle());

    // Shown, the picture follows with the change signal.
    auto view = study.collection->GetRangeFunction(&study);
    EXPECT_EQ(study.collection->GetBitmap(1), nullptr);
    ASSERT_TRUE(runQtUntil([&] { return study.stored.count(1) == 1; }, 120000));
    EXPECT_NE(study.collection->GetBitmap(1), nullptr);
}

TEST_F(ThumbnailLoadingTest, AFileWithoutAThumbnailStaysIdleAndIsTriedAgainAtTheNextPass)
{
    ScratchFolder folder;
    studypictures::solid(folder, "good.png", 8, 6);
    folder.store("bad.png", "not a picture");
    CImageCollection collection;
    collection.LoadImages(CString(folder.path().wstring()), false);
    ASSERT_TRUE(collection.Create());
    Indexes stored;
    boost::signals2::scoped_connection connection = collection.Register([&](int index) { stored.insert(index); });
    const int bad = collection.GetPath(0).str().find(L"bad.png") != std::wstring::npos ? 0 : 1;
    auto& item = collection.m_wnd->m_items[bad];

    auto view = collection.GetRangeFunction(&collection);
    view(0, 1);
    ASSERT_TRUE(runQtUntil([&] { return !collection.m_wnd->m_items[0].loader && !collection.m_wnd->m_items[1].loader; },
                           120000));
    EXPECT_EQ(stored, Indexes{1 - bad});
    EXPECT_EQ(item.thumbnail.bitmap, nullptr);
    view(0, 2);
    EXPECT_NE(item.loader, nullptr);
    ASSERT_TRUE(runQtUntil([&] { return !item.loader; }, 120000));
    EXPECT_EQ(stored, Indexes{1 - bad});
}

TEST_F(ThumbnailLoadingTest, AWorkerPostsItsResultOrFreesItWhenTheWindowIsGone)
{
    EXPECT_EQ(ThumbnailWorkers::MakeThumbnail(nullptr), 1u);
    ScratchFolder folder;
    const auto picture = studypictures::solid(folder, "a.png", 12, 9);

    ResultWnd window;
    ASSERT_TRUE(window.CreateMessageOnly());
    EXPECT_EQ(ThumbnailWorkers::MakeThumbnail(new ThumbnailRequest{window.GetSafeHwnd(), CString(picture.wstring()), 4}),
              0u);
    EXPECT_EQ(ThumbnailWorkers::MakeThumbnail(new ThumbnailRequest{window.GetSafeHwnd(), CString(), 5}), 0u);
    ASSERT_TRUE(runQtUntil([&] { return window.results.size() == 2; }));
    EXPECT_EQ(window.results[0].first->indexHint, 4);
    ASSERT_TRUE(window.results[0].second && window.results[0].second->bitmap);
    EXPECT_EQ(window.results[0].second->bitmap->GetWidth(), 12u);
    EXPECT_EQ(window.results[1].second, nullptr);

    // To a window that is gone the request is freed before any work.
    const HWND gone = window.GetSafeHwnd();
    window.DestroyWindow();
    EXPECT_EQ(ThumbnailWorkers::MakeThumbnail(new ThumbnailRequest{gone, CString(picture.wstring()), 0}), 1u);
}

TEST_F(ThumbnailLoadingTest, TheLibrarysWorkersOutliveAnotherApplicationObject)
{
    {
        CWidgetsApp other;
        ASSERT_TRUE(other.InitInstance());
        other.ExitInstance();
    }
    ScratchFolder folder;
    const auto picture = studypictures::solid(folder, "a.png", 5, 4);
    ResultWnd window;
    ASSERT_TRUE(window.CreateMessageOnly());
    ASSERT_TRUE(ThumbnailWorkers::Start(
        std::make_unique<ThumbnailRequest>(ThumbnailRequest{window.GetSafeHwnd(), CString(picture.wstring()), 0})));
    ASSERT_TRUE(runQtUntil([&] { return window.results.size() == 1; }));
    ASSERT_TRUE(window.results[0].second && window.results[0].second->bitmap);
    EXPECT_EQ(window.results[0].second->bitmap->GetWidth(), 5u);
}

TEST_F(ThumbnailLoadingTest, DestroyingTheCollectionWhileLoadsRunFreesRequestsAndThumbnails)
{
    Study study(40);
    study.create();
    auto view = study.collection->GetRangeFunction(&study);
    view(0, 40);
    // Some results are still queued for the window when it goes: freed unread.
    ASSERT_TRUE(runQtUntil([&] { return !study.stored.empty(); }, 120000));
    auto* queued = new ThumbnailRequest{study.collection->m_wnd->GetSafeHwnd(), study.collection->GetPath(0), 0};
    auto* thumbnail = new GdiThumbnail(std::make_unique<Gdiplus::Bitmap>(4, 3), nullptr);
    ASSERT_TRUE(platform::postMessage(queued->target, WM_THUMBNAIL_READY, reinterpret_cast<WPARAM>(queued),
                                      reinterpret_cast<LPARAM>(thumbnail)));
    view = nullptr;
    study.connection.disconnect();
    study.collection.reset();
    // The workers still running find the window gone and free what they hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    runQtUntil([] { return false; }, 100);
}
