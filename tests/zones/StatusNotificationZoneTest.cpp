#include "ZoneCollectionFixture.h"

#include "Presets/CSystemVariableCollection.h"
#include "Zones/CZoneNotification.h"
#include "Zones/CZoneStatus.h"
#include "commonui/CStatusFactory.h"
#include "commonui/IStatusItem.h"
#include "platform/gui/GdiplusBrush.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platformgui/DrawingProbe.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using zones_test::placedVariables;
using zones_test::standardVariables;
using zones_test::ZoneCollectionTest;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

// A status item that fills its width in one colour, from the right edge of
// the space it is given.
class ColourItem : public IStatusItem {
public:
    ColourItem(int width, COLORREF colour, bool visible) : width(width), colour(colour), visible(visible) {}
    void issueUpdate() const override { IStatusItem::IssueStatusUpdate(); }
    void updateVisibleState() override { ++refreshed; }
    bool isVisible() const override { return visible; }
    int drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const override
    {
        const COLORREF now = colour.load();
        Gdiplus::SolidBrush brush(Gdiplus::Color(GetRValue(now), GetGValue(now), GetBValue(now)));
        graphics.FillRectangle(&brush, Gdiplus::Rect(rect.right - width, rect.top, width, rect.Height()));
        return width;
    }

    int width;
    std::atomic<COLORREF> colour;
    bool visible;
    std::atomic<int> refreshed{0};
};

std::string colourVariables(std::initializer_list<const char*> ids)
{
    std::string text;
    for (const char* id : ids)
        text += std::string("<variable id=\"") + id + "\" type=\"color\" value=\"0\"/>\n";
    return text;
}

ColourItem& addColourItem(int width, COLORREF colour, bool visible = true)
{
    CStatusFactory::addItem(std::make_unique<ColourItem>(width, colour, visible));
    return static_cast<ColourItem&>(*CStatusFactory::getItems().back());
}

class StatusZoneTest : public ZoneCollectionTest {
protected:
    void TearDown() override
    {
        ZoneCollectionTest::TearDown();
        CStatusFactory::destroyInstance();
        IStatusItem::SetStatusCallback(nullptr);
    }
    std::string statusEntry() const
    {
        return zoneEntry(R"(id="st" name="Status" type="Status" container="0")",
                         placedVariables(CRect(0, 0, 100, 20)) +
                             colourVariables({"Bkg Color", "Bkg Color 2", "Bkg Color 3", "Bkg Color 4"}));
    }
    static std::unique_ptr<DrawingProbe> drawn(CZone* zone)
    {
        auto probe = std::make_unique<DrawingProbe>(100, 20, RGB(1, 2, 3));
        zone->Draw(&probe->dc);
        return probe;
    }
};

// The notification zone that counts the redraw requests it is posted and
// notes the threads it draws and updates on.
class CountingNotification : public CZoneNotification {
public:
    using CZoneNotification::CZoneNotification;
    std::atomic<int> redraws{0};
    std::set<std::thread::id> drawingThreads;

    void Draw(CDC* dc) override
    {
        drawingThreads.insert(std::this_thread::get_id());
        CZoneNotification::Draw(dc);
    }

protected:
    void UpdateZone(bool force) override
    {
        drawingThreads.insert(std::this_thread::get_id());
        CZoneNotification::UpdateZone(force);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ZONE_NOTIFICATION)
            ++redraws;
        return CZoneNotification::WindowProc(message, wParam, lParam);
    }
};

class NotificationZoneTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        std::filesystem::create_directories(folder.path() / "icons" / "misc");
        kvzPath::setPath(kvzPath::Icons, folder.path().wstring() + L"/icons/");
        const char* names[] = {"info", "question", "warn", "stop"};
        for (int kind = 0; kind < 4; ++kind)
            image(16, 16, qRgb(200, 40 * kind, 0))
                ->image()
                .save(QString::fromStdString(
                    (folder.path() / "icons" / "misc" / ("notification_" + std::string(names[kind]) + ".png")).string()));
    }
    void TearDown() override
    {
        ZoneTest::TearDown();
        kvzPath::clear();
    }
    CountingNotification* notification(const CRect& rect, const std::string& extra = "")
    {
        entries.clear();
        load(zoneEntry(R"(id="n" name="Note" type="Notification" container="0")",
                       standardVariables() + colourVariables({"Bkg Color", "Bkg Color 2", "Bkg Color 3", "Bkg Color 4"}) +
                           R"(<variable id="Text Color" type="color" value="16777215"/>
)" + extra));
        setRect(0, rect);
        zones.emplace_back(new CountingNotification(entry(0).info));
        auto* zone = static_cast<CountingNotification*>(zones.back().get());
        EXPECT_TRUE(zone->Create(&entry(0).variables));
        zone->Update(true);
        return zone;
    }
    static std::unique_ptr<Gdiplus::Bitmap> image(int width, int height, QRgb colour)
    {
        QImage picture(width, height, QImage::Format_ARGB32);
        picture.fill(colour);
        return std::make_unique<Gdiplus::Bitmap>(picture);
    }
    static int textWidth(const CFont& font, const std::wstring& text)
    {
        DrawingProbe probe(10, 10);
        probe.dc.SelectObject(const_cast<CFont*>(&font));
        return probe.dc.GetTextExtent(text).cx;
    }
    // The first column from the left in the colour on the middle row; -1 when none.
    static int firstColumn(const DrawingProbe& probe, int width, int y, COLORREF colour)
    {
        for (int x = 0; x < width; ++x)
            if (probe.at(x, y) == colour)
                return x;
        return -1;
    }
};

} // namespace

TEST_F(StatusZoneTest, IconsLineUpFromTheRightAndWhatDoesNotFitIsLeftOut)
{
    addColourItem(40, RGB(255, 0, 0));
    addColourItem(7, RGB(0, 0, 255), false);
    addColourItem(50, RGB(0, 255, 0));
    addColourItem(30, RGB(255, 255, 0));
    layout(statusEntry());
    CZone* zone = collection->FindType(ZONE_STATUS);
    ASSERT_NE(zone, nullptr);
    auto probe = drawn(zone);
    for (int x = 0; x < 100; ++x) {
        const COLORREF expected = x >= 60 ? RGB(255, 0, 0) : x >= 10 ? RGB(0, 255, 0) : RGB(0, 0, 0);
        EXPECT_EQ(probe->at(x, 10), expected) << x;
    }
}

TEST_F(StatusZoneTest, AnItemAsksTheFirstStatusZoneToRecomposeAndWithoutOneNothingHappens)
{
    ColourItem& item = addColourItem(40, RGB(255, 0, 0));
    layout(zoneEntry(R"(id="t" name="T" type="Text" container="0")", placedVariables(CRect(0, 0, 10, 10))));
    IStatusItem::SetStatusCallback(&CZoneStatus::IssueStatusUpdate);
    item.issueUpdate(); // no status zone: nothing to post to
    layout(statusEntry());
    CZone* zone = collection->FindType(ZONE_STATUS);
    ASSERT_NE(zone, nullptr);
    const int before = item.refreshed;
    item.colour = RGB(0, 0, 255);
    EXPECT_EQ(drawn(zone)->at(80, 10), RGB(255, 0, 0)); // not read between requests
    item.issueUpdate();
    ASSERT_TRUE(runQtUntil([&] { return item.refreshed > before; }));
    EXPECT_EQ(drawn(zone)->at(80, 10), RGB(0, 0, 255));
}

TEST_F(NotificationZoneTest, TheSameNotificationTwicePostsOneRedraw)
{
    CZoneNotification::ShowNotification(2, CString(L"early"), {}); // before any zone: dropped
    CountingNotification* zone = notification(CRect(0, 0, 300, 30));
    auto choice = image(10, 10, qRgb(0, 255, 0));
    CZoneNotification::ShowNotification(2, CString(L"Hello"), {choice.get()});
    CZoneNotification::ShowNotification(2, CString(L"Hello"), {choice.get()});
    ASSERT_TRUE(runQtUntil([&] { return zone->redraws == 1; }));
    CZoneNotification::ShowNotification(2, CString(L"Hello"), {});
    CZoneNotification::ClearNotification();
    CZoneNotification::ClearNotification();
    ASSERT_TRUE(runQtUntil([&] { return zone->redraws == 3; }));
    // A cleared zone shows its gradient only.
    DrawingProbe probe(300, 30, RGB(1, 2, 3));
    zone->Draw(&probe.dc);
    EXPECT_EQ(probe.count(RGB(0, 0, 0)), 300 * 30);
}

TEST_F(NotificationZoneTest, ChoicesFollowTheWidestLineRightToLeft)
{
    CountingNotification* zone = notification(CRect(0, 0, 400, 30));
    auto first = image(10, 10, qRgb(0, 255, 0));
    auto second = image(12, 10, qRgb(0, 0, 255));
    const std::wstring text = L"ab\nabcdefghijkl";
    CZoneNotification::ShowNotification(1, CString(text), {first.get(), second.get()});
    DrawingProbe probe(400, 30, RGB(1, 2, 3));
    zone->Draw(&probe.dc);
    const int widest = textWidth(zone->GetTextFont(), L"abcdefghijkl");
    ASSERT_GT(widest, textWidth(zone->GetTextFont(), L"ab"));
    const int afterText = 16 + widest + 10;
    EXPECT_EQ(firstColumn(probe, 400, 15, RGB(0, 0, 255)), afterText);
    EXPECT_EQ(firstColumn(probe, 400, 15, RGB(0, 255, 0)), afterText + 12);
    EXPECT_EQ(probe.at(afterText + 22, 15) == RGB(0, 255, 0), false);
    EXPECT_EQ(probe.at(afterText + 5, 10), RGB(0, 0, 255)); // centred: rows 10 to 19
    EXPECT_NE(probe.at(afterText + 5, 9), RGB(0, 0, 255));
    EXPECT_EQ(probe.at(3, 15), RGB(200, 40, 0)); // the question icon

    // Short of space the choices sit at the right edge.
    CZoneNotification::ShowNotification(1, CString(std::wstring(200, L'W')), {first.get(), second.get()});
    DrawingProbe narrow(400, 30, RGB(1, 2, 3));
    zone->Draw(&narrow.dc);
    EXPECT_EQ(firstColumn(narrow, 400, 15, RGB(0, 255, 0)), 390);
    EXPECT_EQ(firstColumn(narrow, 400, 15, RGB(0, 0, 255)), 378);
}

TEST_F(NotificationZoneTest, AFontAbove10PointsFallsBackTo10)
{
    CFont ten;
    ten.CreatePointFont(100, L"Arial");
    CFont twelve;
    twelve.CreatePointFont(120, L"Arial");
    const std::wstring sample = L"Notification WWW";
    ASSERT_NE(textWidth(ten, sample), textWidth(twelve, sample));
    CountingNotification* zone = notification(
        CRect(0, 0, 300, 30),
        "<variable id=\"Font style\" type=\"integer\" value=\"" + std::to_string(CZone::MakeFontAttributes(0, 12, 0)) +
            "\"/>\n");
    EXPECT_EQ(textWidth(zone->GetTextFont(), sample), textWidth(ten, sample));
}

TEST_F(NotificationZoneTest, AFrozenImageHidesTheZoneUntilTheNextUpdate)
{
    CSystemVariableCollection system;
    const std::wstring list = folder.write("system.lst.xml", R"(<list><variables>
<variable id="freezestatus" type="integer"/></variables></list>)");
    kvzXMLFile file;
    ASSERT_TRUE(file.open(list, true));
    ASSERT_TRUE(system.LoadVariables(file.getRootElement(), SOURCE_SYSTEM, nullptr));
    CZone::m_systemvariables = &system;
    CountingNotification* zone = notification(CRect(0, 0, 300, 30));
    EXPECT_TRUE(zone->IsWindowVisible());
    VariableChangeSet changed;
    system.FindIntVariable("freezestatus")->SetValue(1, changed);
    CZoneNotification::ShowNotification(3, CString(L"Frozen"), {});
    zone->Update(false);
    EXPECT_FALSE(zone->IsWindowVisible());
    system.FindIntVariable("freezestatus")->SetValue(0, changed);
    zone->Update(false);
    EXPECT_TRUE(zone->IsWindowVisible());
    zones.clear();
    CZone::m_systemvariables = nullptr;
}

TEST_F(NotificationZoneTest, OtherThreadsNotifyWhileTheZoneComesAndGoes)
{
    std::atomic<bool> done{false};
    std::vector<std::thread> senders;
    // Each sender keeps a pace (tens of thousands of notices a second
    // between them): unpaced, four of them on a machine of fewer cores
    // starve the thread that draws, and the test runs for minutes.
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&done, t] {
            for (int i = 0; !done; ++i) {
                if ((i + t) % 3 == 0)
                    CZoneNotification::ClearNotification();
                else
                    CZoneNotification::ShowNotification(t % 4, CString(std::to_wstring(i)), {});
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    for (int round = 0; round < 20; ++round) {
        CountingNotification* zone = notification(CRect(0, 0, 200, 30));
        ASSERT_TRUE(runQtUntil([&] { return zone->redraws > 0; }));
        EXPECT_EQ(zone->drawingThreads, (std::set<std::thread::id>{std::this_thread::get_id()}));
        zones.clear();
    }
    done = true;
    for (std::thread& sender : senders)
        sender.join();
    runQtUntil([] { return false; }, 50);
}
