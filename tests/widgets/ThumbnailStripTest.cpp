// The thumbnail strip shows a collection's items in 4:3 slots with their
// number, check box, file-type icon and store mark, frames the current one,
// shows an arrow where there is more to see, scrolls by wheel, by resting
// the pointer over an arrow and on request, and cuts its window down to
// what it shows.

#include "platformgui/QtTestApp.h"

#include "platformgui/ColourBox.h"

#include "StudyPictures.h"
#include "foundation/KvzTString.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/GuiMessagePump.h"
#include "sysutil/kvzPath.h"
#include "widgets/CCollectionMessageWnd.h"
#include "widgets/CImageCollection.h"
#include "widgets/CThumbnailWnd.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>

namespace {

// The colours differ from one another, so a single pixel tells which picture was drawn there.
// Black doubles as the sign that nothing was drawn, and kParent has to equal the colour given to
// the parent box in the fixture.
constexpr QRgb kParent = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kMovie = qRgb(0, 255, 0);
constexpr QRgb kMovieVcr = qRgb(255, 0, 255);
constexpr QRgb kVolume = qRgb(0, 255, 255);
constexpr QRgb kRaw = qRgb(255, 255, 0);
constexpr QRgb kLeftArrow = qRgb(0, 128, 255);
constexpr QRgb kRightArrow = qRgb(255, 128, 0);
constexpr QRgb kCheckOn = qRgb(0, 200, 0);
constexpr QRgb kCheckOff = qRgb(200, 200, 200);
constexpr QRgb kStored = qRgb(0, 0, 255);
constexpr QRgb kFailed = qRgb(255, 0, 0);
constexpr QRgb kMixed = qRgb(128, 0, 128);
constexpr QRgb kPicture = qRgb(40, 80, 120);
constexpr QRgb kSelectedFrame = qRgb(0xA0, 0, 0);
constexpr QRgb kFrame = qRgb(0x8C, 0x8C, 0x8C);

// The strip's pictures in a temporary icon store, and the loading text.
class IconStore {
public:
    IconStore()
    {
        // Solid pictures under the file names the strip is expected to ask for; a name that
        // changes there has to change here too.
        const std::pair<const char*, QRgb> pictures[] = {
            {"misc/movie_icon.png", kMovie},        {"misc/movie_icon_vcr.png", kMovieVcr},
            {"misc/volume_icon.png", kVolume},      {"misc/raw_icon.png", kRaw},
            {"misc/check_on.bmp", kCheckOn},        {"misc/check_off.bmp", kCheckOff},
            {"status/dicom_store_success.png", kStored}, {"status/dicom_store_failed.png", kFailed},
            {"status/dicom_store_mixed.png", kMixed},
        };
        for (const auto& [name, colour] : pictures) {
            // The size follows from the name: 20 by 20 for the check boxes, 10 by 10 for the store
            // marks and 12 by 10 for the file-type icons. The sample points in the slot test rely
            // on these sizes.
            const bool check = std::string(name).find("check") != std::string::npos;
            const bool mark = std::string(name).find("dicom") != std::string::npos;
            studypictures::solid(folder, name, check ? 20 : mark ? 10 : 12, check ? 20 : 10, QColor(colour));
        }
        studypictures::solid(folder, "misc/btnleft-small.bmp", 16, 40, QColor(kLeftArrow));
        studypictures::solid(folder, "misc/btnright-small.bmp", 16, 40, QColor(kRightArrow));
        kvzPath::setPath(kvzPath::Icons, folder.path().wstring());
        KvzTString::loadStringTable(folder.store("strings.txt", "zones.thumbnail.loading=Loading\n").wstring());
    }
    // The body runs before the folder member is destroyed, so the string table and the Icons path
    // are let go while their files still exist.
    ~IconStore()
    {
        KvzTString::unloadStringTable();
        kvzPath::setPath(kvzPath::Icons, L"");
    }

    ScratchFolder folder;
};

class ThumbnailStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is made, which CreateEx does
        // next.
        qtTestApp();
        // At 140 rows the parent is higher than the strips put on it, so it also shows below them
        // and a test can see where a strip's window ends.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 1000, 140), nullptr, 0));
        // Painted at once only once shown; given the focus only while active.
        QApplication::setActiveWindow(parent.widget());
        ASSERT_TRUE(runQtUntil([&] {
            return parent.widget()->windowHandle()->isExposed() && parent.widget()->isActiveWindow();
        }));
    }
    void TearDown() override { strip.DestroyWindow(); }

    // Pictures p0.png ... in the study folder, loaded into the collection.
    void pictures(int count)
    {
        for (int n = 0; n < count; ++n)
            studypictures::solid(study, "p" + std::to_string(n) + ".png", 8, 6, QColor(kPicture));
        collection.LoadImages(CString(study.path().wstring()), true);
        ASSERT_EQ(collection.GetCount(), count);
    }
    void show(int height = 122)
    {
        // The collection is set before the window exists, so the first paint already has items to
        // show.
        strip.setImageCollection(&collection);
        ASSERT_TRUE(strip.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, height), &parent, 1));
        // Puts the range at the start; with six slots it becomes 0 to 6.
        strip.Refresh();
    }
    // What the strip drew, region or not.
    QImage own()
    {
        // Paints what is pending at once, so the buffer is up to date. This also leaves no update
        // region behind, which some tests use by calling own() and dropping the picture.
        strip.UpdateWindow();
        // The buffer is read and converted under its mutex, so it is not copied while another
        // holder of the mutex changes it.
        std::lock_guard lock(strip.bufferMutex());
        return strip.backBuffer().convertToFormat(QImage::Format_RGB32);
    }
    // What shows on the screen: the strip within its region over the parent.
    QImage shown() { return parent.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    std::pair<int, int> range()
    {
        // The ranges are keyed by the strip's address and held weakly: a strip that never
        // registered and one whose range has expired both give -1, -1. The second number is
        // exclusive.
        const auto found = collection.m_wnd->m_ranges.find(&strip);
        if (found == collection.m_wnd->m_ranges.end())
            return {-1, -1};
        const auto live = found->second.lock();
        return live ? *live : std::pair<int, int>{-1, -1};
    }
    int indexOf(const std::string& name)
    {
        // Searches by path, so the tests do not depend on the order in which LoadImages puts the
        // files. It gives -1 for a file that is not in the collection.
        for (int i = 0; i < collection.GetCount(); ++i)
            if (collection.GetPath(i) == CString(study.file(name)))
                return i;
        return -1;
    }
    // Slot geometry of a strip 1000 pixels wide and 122 high.
    static constexpr int W = 160;
    static constexpr int H = 120;
    // A slot is 160 wide and its frame takes one more column, so the pitch is 161. Slot 0 starts
    // at 17 and slot 5 at 822, with its right frame at 982; this leaves 17 columns free on either
    // side, enough for the arrows, which are 16 wide.
    static int slotX(int slot) { return 17 + slot * (W + 1); }
    // Runs Qt events while waiting, because scrolling under a resting pointer goes on over time
    // and not within a call.
    bool scrollsTo(int first) { return runQtUntil([&] { return range().first == first; }, 3000); }

    // Members are destroyed in reverse order: the strip goes before the collection and the parent
    // it refers to, and the icon store last. Keep the order when adding a member.
    IconStore icons;
    ScratchFolder study;
    GuiMessagePump pump;
    ColourBox parent{RGB(255, 255, 255)};
    CImageCollection collection;
    CThumbnailWnd strip;
};

// Whether some pixel of the box (right and bottom exclusive) is of the colour.
bool anyIn(const QImage& image, const QRect& box, const std::function<bool(QRgb)>& match)
{
    // QRect's bottom() and right() name the last row and column inside, so the loops include them:
    // a height of 12 from y 2 covers rows 2 to 13. The alpha byte is masked off, so match has to
    // compare with 0xFFFFFF and not with a qRgb value.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (match(image.pixel(x, y) & 0xFFFFFFu))
                return true;
    return false;
}

QRgb rgb(const QImage& image, int x, int y)
{
    // The top byte of an RGB32 pixel carries no meaning; setting it makes the result comparable
    // with the qRgb constants, which are opaque.
    return image.pixel(x, y) | 0xFF000000u;
}

} // namespace

TEST_F(ThumbnailStripTest, SlotsAreFourByThreeAndAsHighAsTheStripAllowsInThirds)
{
    // The slot height is the largest multiple of three below the client height. 122 gives 120 by
    // 160, and six slots of 161 columns take 966 of 1000, so half of the remaining 34 is 17. 125
    // gives 123 by 164, where five slots of 165 take 825 and half of 175 is 87, rounded down; a
    // sixth would leave just 10 columns for both arrows.
    const struct {
        int clientHeight, h, w, firstX;
    } cases[] = {{122, 120, 160, 17}, {125, 123, 164, 87}};
    pictures(1);
    for (const auto& c : cases) {
        // The same strip object serves both heights, so its old window has to go before show()
        // creates the next one.
        strip.DestroyWindow();
        show(c.clientHeight);
        const QImage screen = shown();
        // The frame runs round the slot, pixels firstX to firstX + w and 0 to h.
        EXPECT_EQ(rgb(screen, c.firstX + c.w, c.h / 2), kSelectedFrame) << c.clientHeight;
        EXPECT_EQ(rgb(screen, c.firstX + c.w / 2, c.h), kSelectedFrame) << c.clientHeight;
        EXPECT_EQ(rgb(screen, c.firstX, c.h / 2), kSelectedFrame) << c.clientHeight;
        EXPECT_EQ(rgb(screen, c.firstX + c.w + 1, c.h / 2), kParent) << c.clientHeight;
        EXPECT_EQ(rgb(screen, c.firstX + c.w / 2, c.h + 1), kParent) << c.clientHeight;
        EXPECT_EQ(rgb(screen, c.firstX - 1, c.h / 2), kParent) << c.clientHeight;
        int part = -1;
        // The hit area stops short of the right and bottom frame lines: the last column inside is
        // firstX + w - 1 and the last row h - 1.
        EXPECT_EQ(strip.GetImageIndex(CPoint(c.firstX + c.w - 1, c.h - 1), part), 0);
        EXPECT_EQ(strip.GetImageIndex(CPoint(c.firstX + c.w, c.h - 1), part), -1);
        EXPECT_EQ(strip.GetImageIndex(CPoint(c.firstX, c.h), part), -1);
    }
}

TEST_F(ThumbnailStripTest, FewerItemsThanSlotsShowNoArrowAndLeaveTheRestOutOfTheWindow)
{
    pictures(5);
    show();
    // The end is the start plus the number of slots and is not cut to the item count, hence 6 for
    // five items.
    EXPECT_EQ(range(), std::make_pair(0, 6));
    EXPECT_FALSE(strip.Scroll(true));
    EXPECT_FALSE(strip.Scroll(false));
    const QImage drawn = own();
    const QImage screen = shown();
    // The sixth slot is black in the buffer, yet the parent shows through on the screen: the
    // window's region leaves it out. The two bands beside the slots behave the same way while they
    // have no arrow.
    EXPECT_EQ(rgb(drawn, slotX(5) + W / 2, H / 2), kBlack);
    EXPECT_EQ(rgb(screen, slotX(5) + W / 2, H / 2), kParent);
    EXPECT_EQ(rgb(screen, slotX(4) + W / 2, 10), kBlack);
    EXPECT_EQ(rgb(screen, 10, 60), kParent);
    EXPECT_EQ(rgb(screen, 990, 60), kParent);
    EXPECT_EQ(rgb(drawn, 990, 60), kBlack);
}

TEST_F(ThumbnailStripTest, ArrowsShowWhereThereIsMoreToSeeAndScrollingStopsAtTheEnds)
{
    pictures(20);
    show();
    QImage screen = shown();
    EXPECT_EQ(rgb(screen, 10, 60), kParent);
    EXPECT_EQ(rgb(screen, 990, 60), kRightArrow);
    // Only the arrow's triangle belongs to the window.
    EXPECT_EQ(rgb(screen, 998, 42), kParent);
    EXPECT_EQ(rgb(own(), 998, 42), kRightArrow);

    // True scrolls towards the end by one item, false towards the start; the result tells whether
    // the range moved.
    EXPECT_TRUE(strip.Scroll(true));
    EXPECT_EQ(range(), std::make_pair(1, 7));
    screen = shown();
    EXPECT_EQ(rgb(screen, 10, 60), kLeftArrow);
    EXPECT_EQ(rgb(screen, 990, 60), kRightArrow);
    // Thirteen more steps take the start from 1 to 14, the last place where 20 items still fill
    // six slots.
    for (int i = 1; i < 14; ++i)
        EXPECT_TRUE(strip.Scroll(true)) << i;
    EXPECT_EQ(range(), std::make_pair(14, 20));
    screen = shown();
    EXPECT_EQ(rgb(screen, 10, 60), kLeftArrow);
    EXPECT_EQ(rgb(screen, 990, 60), kParent);
    EXPECT_FALSE(strip.Scroll(true));
    EXPECT_EQ(range(), std::make_pair(14, 20));

    strip.Refresh();
    EXPECT_EQ(range(), std::make_pair(0, 6));
    EXPECT_FALSE(strip.Scroll(false));
}

TEST_F(ThumbnailStripTest, EachSlotShowsPictureOrLoadingTextNumberCheckBoxStoreMarkIconAndFrame)
{
    const std::string history = "<object><dicomstoragehistory><attempt stored=\"%s\"/><attempt stored=\"%s\"/>"
                                "</dicomstoragehistory></object>";
    // Each replace hits the first "%s" still there, so the second call fills in the second
    // attempt.
    const auto historyOf = [&](const char* first, const char* second) {
        std::string text = history;
        text.replace(text.find("%s"), 2, first);
        text.replace(text.find("%s"), 2, second);
        return text;
    };
    // Wider than 4:3, so the width decides the scale: 320 by 120 is halved to 160 by 60, which
    // leaves 30 black rows above and below in a slot 120 high.
    studypictures::solid(study, "a.png", 320, 120, QColor(kPicture));
    study.store("a.png.xml", historyOf("1", "1"));
    study.store("b.MKV", "not a clip");
    // Two failed attempts give the failed mark, two good ones the stored mark, and one of each, as
    // for c.avi, the mixed one. The files without a history show no mark.
    study.store("b.MKV.xml", historyOf("0", "0"));
    study.store("c.avi", "not a clip");
    study.store("c.avi.xml", historyOf("1", "0"));
    study.store("d.vol", "volume");
    study.store("e.raw", "cine");
    ASSERT_TRUE(collection.Create());
    collection.LoadImages(CString(study.path().wstring()), true);
    // The .xml files beside the pictures are not counted as items.
    ASSERT_EQ(collection.GetCount(), 5);
    // Not a file kind of the scan, but an item may still carry such a path.
    collection.m_wnd->m_items.emplace_back(CString(study.file("f.mp4")), false, eDcmStrNone);
    // Set before show(), as is the current item, so the first paint already has the ticked box and
    // the dark red frame.
    collection.SetImageCheck(indexOf("a.png"), 1);
    collection.m_selected = indexOf("b.MKV");

    show();
    const int a = indexOf("a.png");
    const QImage loading = own();
    // Until the picture comes, the loading text on the context's white.
    EXPECT_TRUE(anyIn(loading, QRect(slotX(a) + 2, 2, 40, 12), [](QRgb p) { return p == 0xFFFFFFu; }));
    // Thumbnails arrive later, so each round runs events and paints again until the centre pixel
    // turns. That pixel is in row 60, inside the fitted picture.
    ASSERT_TRUE(runQtUntil([&] { return rgb(own(), slotX(a) + W / 2, H / 2) == kPicture; }, 120000));
    const QImage drawn = own();
    // Fitted: 160 by 60, centred from y 30.
    EXPECT_EQ(rgb(drawn, slotX(a) + 1, 30), kPicture);
    EXPECT_EQ(rgb(drawn, slotX(a) + 1, 89), kPicture);
    EXPECT_EQ(rgb(drawn, slotX(a) + W / 2, 29), kBlack);
    EXPECT_EQ(rgb(drawn, slotX(a) + W / 2, 90), kBlack);
    EXPECT_FALSE(anyIn(drawn, QRect(slotX(a) + 2, 2, 40, 12), [](QRgb p) { return p == 0xFFFFFFu; }));

    // Only a.png can be read as a picture, so the other slots keep the loading text. Black in the
    // mark or icon column means that nothing is drawn at that point; for a.png this works because
    // its picture ends at row 89, well above the icon.
    const struct {
        const char* name;
        bool loadingText;
        QRgb check, mark, icon, frame;
    } shownSlots[] = {
        {"a.png", false, kCheckOn, kStored, kBlack, kFrame},
        {"b.MKV", true, kCheckOff, kFailed, kMovieVcr, kSelectedFrame},
        {"c.avi", true, kCheckOff, kMixed, kMovie, kFrame},
        {"d.vol", true, kCheckOff, kBlack, kVolume, kFrame},
        {"e.raw", true, kCheckOff, kBlack, kRaw, kFrame},
        {"f.mp4", true, kCheckOff, kBlack, kBlack, kFrame},
    };
    for (const auto& s : shownSlots) {
        const int x = slotX(indexOf(s.name));
        EXPECT_EQ(anyIn(drawn, QRect(x + 2, 2, 40, 12), [](QRgb p) { return p == 0xFFFFFFu; }), s.loadingText)
            << s.name;
        EXPECT_EQ(rgb(drawn, x + W - 15, 15), s.check) << s.name;
        EXPECT_EQ(rgb(drawn, x + W - 14, H - 14), s.mark) << s.name;
        EXPECT_EQ(rgb(drawn, x + W - 2, H - 3), s.icon) << s.name;
        EXPECT_EQ(rgb(drawn, x, 50), s.frame) << s.name;
        // The next slot's frame starts one column further, at x + 161, so this column belongs to
        // this slot alone.
        EXPECT_EQ(rgb(drawn, x + W, 100), s.frame) << s.name;
        // The number, grey on black, at the bottom left.
        EXPECT_TRUE(anyIn(drawn, QRect(x + 5, H - 14, 20, 14), [](QRgb p) {
            // The box ends at row 119. The frame below it, in row 120, is grey 0x8C, that is 140,
            // and would pass this range as well.
            return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) > 60 && qRed(p) <= 150;
        })) << s.name;
    }
}

TEST_F(ThumbnailStripTest, TheHitTestNamesTheItemAndItsCheckBox)
{
    pictures(5);
    show();
    // The check box covers columns W - 25 to W - 6 and rows 5 to 24 of a slot. The first two
    // points are opposite corners inside it, the next three lie one pixel above, right of and
    // below it. Slot 5 has no item: its check box area still gives part 1, but with index -1.
    const struct {
        CPoint point;
        int index, part;
    } cases[] = {
        {CPoint(slotX(2) + W - 25, 5), 2, 1},
        {CPoint(slotX(2) + W - 6, 24), 2, 1},
        {CPoint(slotX(2) + W - 25, 4), 2, 0},
        {CPoint(slotX(2) + W - 5, 10), 2, 0},
        {CPoint(slotX(2) + W - 25, 25), 2, 0},
        {CPoint(slotX(0), 0), 0, 0},
        {CPoint(slotX(2) + W, 50), -1, 0},
        {CPoint(5, 50), -1, 0},
        {CPoint(slotX(5) + W - 20, 10), -1, 1},
        {CPoint(slotX(5) + 10, 50), -1, 0},
    };
    for (const auto& c : cases) {
        // A value the strip does not use, so the check on part fails if the call leaves it
        // unwritten.
        int part = -7;
        EXPECT_EQ(strip.GetImageIndex(c.point, part), c.index) << c.point.x << "," << c.point.y;
        EXPECT_EQ(part, c.part) << c.point.x << "," << c.point.y;
    }
}

TEST_F(ThumbnailStripTest, TheWheelAndAPointerRestingOverAnArrowScroll)
{
    pictures(20);
    show();
    // One notch of a wheel is 120. The event is sent, not posted, so the range has changed when
    // turn() returns.
    const auto turn = [&](int delta) {
        POINT screen{500, 60};
        strip.ClientToScreen(&screen);
        QWheelEvent wheel(QPointF(500, 60), QPointF(screen.x, screen.y), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip.widget(), &wheel);
    };
    turn(120);
    EXPECT_EQ(range(), std::make_pair(1, 7));
    EXPECT_EQ(CWnd::GetFocus(), &strip);
    // The first turn goes back from 1 to 0; the second finds the strip at its start and changes
    // nothing.
    turn(-120);
    turn(-120);
    EXPECT_EQ(range(), std::make_pair(0, 6));

    const auto rest = [&](int x, int y) {
        POINT screen{x, y};
        strip.ClientToScreen(&screen);
        platform::gui::setCursorPos(screen.x, screen.y);
    };
    // Over the right arrow's band, above the arrow itself.
    rest(995, 2);
    ASSERT_TRUE(scrollsTo(2));
    rest(500, 60);
    // The strip may have moved on between the wait and the pointer's move, so the range is read
    // again and not taken to be 2.
    const int stopped = range().first;
    // The condition is never met, so this just lets events and timers run for a while; a scroll
    // that had not stopped would show.
    runQtUntil([] { return false; }, 600);
    EXPECT_EQ(range().first, stopped);
    rest(3, 118);
    ASSERT_TRUE(scrollsTo(0));
}

TEST_F(ThumbnailStripTest, ScrollingToTheSelectionMovesOnlyWhenItIsHidden)
{
    pictures(20);
    show();
    // Paints first, so that a later update region can only come from ScrollToSelection.
    own();
    collection.m_selected = 3;
    EXPECT_EQ(strip.ScrollToSelection(), 0);
    EXPECT_FALSE(strip.GetUpdateRect(nullptr));
    collection.m_selected = 10;
    EXPECT_EQ(strip.ScrollToSelection(), 1);
    EXPECT_TRUE(strip.GetUpdateRect(nullptr));
    // The hidden item becomes the first one shown, and the range is 10 to 16.
    EXPECT_EQ(range(), std::make_pair(10, 16));
    // No current item brings the strip back to the start; none past the end.
    collection.m_selected = -1;
    EXPECT_EQ(strip.ScrollToSelection(), 1);
    EXPECT_EQ(range(), std::make_pair(0, 6));
    collection.m_selected = 25;
    EXPECT_EQ(strip.ScrollToSelection(), 1);
    // The range starts at the item count, 20, and not at the index asked for, so no slot has an
    // item.
    EXPECT_EQ(range(), std::make_pair(20, 26));
}

TEST_F(ThumbnailStripTest, OnlyChangesOfShownItemsRepaintAndNoneAfterTheWindowIsGone)
{
    pictures(20);
    show();
    own();
    // The range is 0 to 6, so item 15 is hidden and item 5 is in the last slot.
    collection.m_wnd->m_changed(15);
    EXPECT_FALSE(strip.GetUpdateRect(nullptr));
    collection.m_wnd->m_changed(5);
    EXPECT_TRUE(strip.GetUpdateRect(nullptr));
    strip.DestroyWindow();
    collection.m_wnd->m_changed(5);
    {
        // A strip that is given the collection but never gets a window; it is destroyed at the end
        // of the block, before the next signal.
        CThumbnailWnd gone;
        gone.setImageCollection(&collection);
    }
    collection.m_wnd->m_changed(5);
    // Holds only if the destroyed strip took its connection along; otherwise the signal would
    // still lead to it.
    EXPECT_EQ(collection.m_wnd->m_changed.num_slots(), 1u);
}
