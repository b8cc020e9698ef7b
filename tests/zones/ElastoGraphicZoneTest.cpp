/*
 * Checks what the elasto graphic paints in its styles, how the wheel steps through them and on
 * which thread drawing happens. The fixture builds a recording subclass of the zone, drives it
 * through the static compression value of CElasto, and reads single pixels back from an off-screen
 * probe. The zone picks that static up by itself, so a test has to wait until the zone reports the
 * value before it looks at a drawing. As the static outlives a test, it is put back to 0
 * afterwards.
 */
#include "ZoneFixture.h"

#include "Zones/CZoneElastoGraphic.h"
#include "elasto/CElasto.h"
#include "platformgui/DrawingProbe.h"

#include "Eventually.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

// The graphic, noting the thread and the compression of every drawing.
class RecordingGraphic : public CZoneElastoGraphic {
public:
    using CZoneElastoGraphic::CZoneElastoGraphic;
    // The inner block releases the mutex before the base class draws, so the lock is not held for
    // the length of a drawing.
    void Draw(CDC* dc) override
    {
        {
            // One lock covers both vectors, so entry i of threads and entry i of compressions
            // belong to the same drawing.
            std::lock_guard<std::mutex> lock(mutex);
            threads.push_back(std::this_thread::get_id());
            compressions.push_back(GetCompression());
        }
        CZoneElastoGraphic::Draw(dc);
    }
    // Takes the mutex itself and the mutex is not recursive, so a caller must not hold it already.
    std::size_t draws()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return threads.size();
    }
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    std::vector<int> compressions;
};

class ElastoGraphicZoneTest : public ZoneTest {
protected:
    void TearDown() override
    {
        CElasto::m_compression = 0;
        ZoneTest::TearDown();
    }

    // The entry has to be loaded and given its rectangle before the zone is built from its info.
    // The returned pointer is owned by zones and dies when that list is cleared.
    RecordingGraphic* graphic(int height = 120)
    {
        load(zoneEntry(R"(id="e" name="Compression" type="Elasto Graphic" container="0")", standardVariables()));
        setRect(0, CRect(0, 0, 120, height));
        zones.emplace_back(new RecordingGraphic(entry(0).info));
        auto* zone = static_cast<RecordingGraphic*>(zones.back().get());
        zone->Create(&entry(0).variables);
        zone->Update(true);
        return zone;
    }
    // The wait keeps the event loop running, which lets the zone notice the new value. A failed
    // assertion leaves this helper, not the calling test.
    void compress(RecordingGraphic* zone, int value)
    {
        CElasto::m_compression = value;
        ASSERT_TRUE(QTest::qWaitFor([&] { return zone->GetCompression() == value; }, kvztest::kPatienceMs)) << value;
    }
    // Selects the zone, then turns the wheel to the style.
    void styleTo(CZoneElastoGraphic* zone, int style)
    {
        for (int i = 0; i < 2; ++i) {
            QMouseEvent move(QEvent::MouseMove, QPoint(5, 5), zone->widget()->mapToGlobal(QPoint(5, 5)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(zone->widget(), &move);
        }
        ASSERT_TRUE(zone->ZoneActivated());
        // The wheel goes one way, so a lower style is reached by going round: from 2 to 0 the path
        // is 3, 4, 0. A style outside that cycle would keep the loop running for ever.
        while (zone->GetStyle() != style)
            zone->WheelChangeVariableValue(120);
    }
    std::unique_ptr<DrawingProbe> drawn(CZone* zone, int height = 120)
    {
        auto probe = std::make_unique<DrawingProbe>(120, height, RGB(7, 7, 7));
        zone->Draw(&probe->dc);
        return probe;
    }
};

const COLORREF kBarColors[6] = {RGB(200, 200, 200), RGB(150, 200, 150), RGB(80, 200, 80),
                                RGB(60, 160, 60),   RGB(60, 120, 60),   RGB(60, 60, 60)};
const COLORREF kColumnColors[6] = {RGB(200, 200, 200), RGB(120, 200, 120), RGB(50, 200, 20),
                                   RGB(50, 150, 20),   RGB(50, 75, 20),    RGB(50, 50, 50)};
const COLORREF kDialColors[6] = {RGB(200, 200, 200), RGB(120, 200, 120), RGB(50, 250, 0),
                                 RGB(50, 150, 0),    RGB(40, 75, 0),     RGB(50, 50, 50)};

} // namespace

TEST_F(ElastoGraphicZoneTest, EightySixLightsEveryStepAndZeroNone)
{
    RecordingGraphic* zone = graphic();
    for (const int c : {86, 0}) {
        compress(zone, c);
        const bool lit = c == 86;
        // Style 0: bars from the top, 20 rows each.
        auto probe = drawn(zone);
        // Row 20 * j + 10 is the middle of bar j: bar 2 covers rows 40 to 59 and is read at 50.
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(probe->at(10, 20 * j + 10) == kBarColors[j], lit) << c << " bar " << j;
        // Style 1: columns rising from the right.
        styleTo(zone, 1);
        probe = drawn(zone);
        // Step 0 is the rightmost column, read at x = 110, and step 5 the leftmost, at x = 10. Row
        // 110 is near the bottom, where even the shortest column has pixels.
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(probe->at((5 - j) * 20 + 10, 110) == kColumnColors[j], lit) << c << " column " << j;
        // Style 2: six slices of the dial, dark when not lit.
        styleTo(zone, 2);
        probe = drawn(zone);
        for (int j = 0; j < 6; ++j) {
            // Sine gives x and cosine gives y, so the angle starts straight down. Slice 2 lies at
            // 180 degrees and is read at (60, 24), straight above the centre.
            const double a = (60 + 60 * j) * std::numbers::pi / 180;
            const int x = 60 + static_cast<int>(std::sin(a) * 36);
            const int y = 60 + static_cast<int>(std::cos(a) * 36);
            EXPECT_EQ(probe->at(x, y), lit ? kDialColors[j] : RGB(20, 20, 20)) << c << " slice " << j;
        }
        styleTo(zone, 0);
    }
}

TEST_F(ElastoGraphicZoneTest, TheLevelStyleAndTheWheelGoingRound)
{
    RecordingGraphic* zone = graphic();
    styleTo(zone, 4);
    zone->WheelChangeVariableValue(120);
    EXPECT_EQ(zone->GetStyle(), 0);
    zone->WheelChangeVariableValue(-120);
    EXPECT_EQ(zone->GetStyle(), 4);
    const COLORREF level = RGB(50, 150, 255);
    compress(zone, 100);
    auto probe = drawn(zone);
    EXPECT_EQ(probe->at(60, 0), level);
    EXPECT_EQ(probe->at(60, 1), level);
    EXPECT_NE(probe->at(60, 119), level);
    EXPECT_EQ(probe->at(0, 60), RGB(200, 200, 200)); // the frame
    // At column 60 the green is 60 * 205 / 60 + 50 = 255, which the modulo leaves as it is.
    EXPECT_EQ(probe->at(60, 60), RGB(50, (60 * 205 / 60 + 50) % 256, 50)); // brightest in the middle
    compress(zone, 0);
    probe = drawn(zone);
    EXPECT_EQ(probe->at(60, 119), level);
    EXPECT_NE(probe->at(60, 0), level);
}

TEST_F(ElastoGraphicZoneTest, DegenerateHeightsDrawTheFrameAndAStraightStem)
{
    // A zone without height: the level style draws only its (empty) frame.
    RecordingGraphic* flat = graphic();
    styleTo(flat, 4);
    flat->MoveWindow(0, 0, 120, 0);
    CRect client;
    flat->GetClientRect(&client);
    // Makes sure that the zone really has no rows, or the empty drawing below would prove nothing.
    ASSERT_EQ(client.Height(), 0);
    compress(flat, 50);
    DrawingProbe none(120, 10, RGB(7, 7, 7));
    flat->Draw(&none.dc);
    EXPECT_EQ(none.drawnCount(), 0);

    // Ten rows and no compression leave the coil no room: the stem goes straight.
    entries.clear();
    // This destroys the first zone, so flat must not be used from here on.
    zones.clear();
    RecordingGraphic* spring = graphic(10);
    styleTo(spring, 3);
    compress(spring, 1);
    compress(spring, 0);
    auto probe = drawn(spring, 10);
    const COLORREF grey = RGB(155, 155, 155);
    for (int y = 2; y < 9; ++y)
        EXPECT_TRUE(probe->at(60, y) == grey || probe->at(59, y) == grey) << y;
    // A coil would put grey pixels well to the left or right of the stem in columns 59 and 60.
    EXPECT_FALSE(probe->boxWhere(CRect(0, 3, 56, 8), [&](int x, int y) { return probe->at(x, y) == grey; }));
    EXPECT_FALSE(probe->boxWhere(CRect(64, 3, 120, 8), [&](int x, int y) { return probe->at(x, y) == grey; }));
}

TEST_F(ElastoGraphicZoneTest, ChangesAreDrawnOnTheGuiThreadAtTheNextPoll)
{
    RecordingGraphic* zone = graphic();
    compress(zone, 40);
    const std::size_t before = zone->draws();
    compress(zone, 41);
    // The wait ends when the zone reports 41, and by then the drawing must have been recorded too.
    EXPECT_GT(zone->draws(), before);
    EXPECT_EQ(zone->compressions.back(), 41);

    // The library changes the value every millisecond from its own thread.
    std::atomic<bool> stop{false};
    std::thread library([&stop] {
        for (int i = 0; !stop; ++i) {
            CElasto::m_compression = i % 101;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const std::size_t start = zone->draws();
    // The result is kept instead of asserted here, because leaving the test before the join would
    // destroy a running std::thread and end the process.
    const bool polled = QTest::qWaitFor([&] { return zone->draws() >= start + 5; }, 10000);
    stop = true;
    library.join();
    EXPECT_TRUE(polled);
    std::lock_guard<std::mutex> lock(zone->mutex);
    for (const std::thread::id id : zone->threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}
