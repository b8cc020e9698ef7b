/*
 * Drives the reslice dialog, its image view and the playback of a recorded sweep as real widgets,
 * and checks pixels, child widgets and stored frames. The view tests build a
 * ResliceSagittalDisplay alone, give it data or synthetic mouse and wheel events, and read pixels
 * back through Shot or ask the view for its cursor. The playback test opens files made by BprBytes
 * in the dialog of the tool's single instance and looks at the frames that arrive in the tool's
 * store. Each test calls qtTestApp first, before it touches a widget.
 */
#include "platform/ScratchFolder.h"
#include "platformgui/QtTestApp.h"

#include "volumeslicer/CVolumeslicerTool.h"
#include "volumeslicer/ResliceDialog.h"
#include "volumeslicer/ResliceSagittalDisplay.h"
#include "volumeslicer/VolumeStore.h"

#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The size is set before the grab because ticks, slice and text are all placed relative to it.
// RGB32 makes pixels opaque, so they compare equal to qRgb values, whose alpha is 255.
QImage Shot(QWidget& view, int w, int h)
{
    view.resize(w, h);
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Scans the whole column, so the answer does not depend on the rows where ticks would fall.
bool ColumnHasWhite(const QImage& image, int column)
{
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(column, y) == qRgb(255, 255, 255))
            return true;
    return false;
}

// Each body byte holds the number of its frame, counted from 1: with 64 x 32 frames, byte 2047 is
// 1 and byte 2048 is 2. bodyBytes is independent of the sizes, so a caller can make the body too
// short; it must be 0 when width or height is 0, or the loop would divide by zero.
std::string BprBytes(int frames, int width, int height, int bodyBytes)
{
    std::string bytes(76, '\0');
    const std::int32_t header[3] = {frames, width, height};
    // Stores the sizes little-endian at offsets 4, 8 and 12 on a host of any byte order. The
    // unsigned cast keeps the shift free of sign extension: -5 is 0xFFFFFFFB and becomes FB FF FF
    // FF.
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 + 4 * i + b] = static_cast<char>((static_cast<std::uint32_t>(header[i]) >> (8 * b)) & 0xFF);
    for (int i = 0; i < bodyBytes; ++i)
        bytes.push_back(static_cast<char>(1 + i / (width * height)));
    return bytes;
}

} // namespace

TEST(ResliceWindow, BuildsItsFormWithHiddenButtonsAndEmptyProgress)
{
    qtTestApp();
    ResliceDialog dialog;
    EXPECT_EQ(dialog.objectName(), "ResliceDialog");
    EXPECT_EQ(dialog.size(), QSize(967, 617));
    EXPECT_EQ(dialog.minimumSize(), QSize(400, 350));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    auto* layoutWidget = dialog.findChild<QWidget*>("verticalLayoutWidget");
    ASSERT_NE(layoutWidget, nullptr);
    EXPECT_EQ(layoutWidget->geometry(), QRect(40, 0, 921, 611));
    auto* view = dialog.findChild<ResliceSagittalDisplay*>("wSagittalImage");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->minimumSize(), QSize(500, 450));
    // Object name first, then the visible text. The lookup goes by object name, so renaming a
    // button in the form ends this test at the ASSERT.
    const char* buttons[][2] = {{"wOpenFile", "Open File"}, {"wPlay", "Freeze"}, {"wClose", "Close View"},
                                {"wScreenCapture", "Screen Capture"}};
    for (auto& b : buttons) {
        auto* button = dialog.findChild<QPushButton*>(b[0]);
        ASSERT_NE(button, nullptr) << b[0];
        EXPECT_EQ(button->text(), b[1]);
        EXPECT_TRUE(button->isHidden()) << b[0];
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    for (const char* name : {"wProgressBarInit", "wProgressBarImage"}) {
        auto* bar = dialog.findChild<QProgressBar*>(name);
        ASSERT_NE(bar, nullptr) << name;
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(bar->value(), 0);
    }
    dialog.setInitProgress(40);
    EXPECT_EQ(dialog.form().wProgressBarInit->value(), 40);
}

TEST(ResliceView, IsBlackWithItsRulersBeforeTheFirstSliceAndHasNoDepthTicksAtDepthZero)
{
    qtTestApp();
    ResliceSagittalDisplay view;
    view.setDisplayParams(100, 1, 1, 0);
    QImage shot = Shot(view, 500, 450);
    EXPECT_EQ(shot.pixel(400, 400), qRgb(0, 0, 0));
    // Depth 100 mm over 450 pixels: a centimetre tick every 45 rows.
    EXPECT_EQ(shot.pixel(1, 45), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(6, 225), qRgb(255, 255, 255));  // the long tick of 5 cm
    // Column 1 lies within both tick lengths, column 6 only within the long one, so the centimetre
    // tick of row 45 must not reach it.
    EXPECT_EQ(shot.pixel(6, 45), qRgb(0, 0, 0));

    view.setDisplayParams(0, 1, 1, 0);
    shot = Shot(view, 500, 450);
    EXPECT_FALSE(ColumnHasWhite(shot, 1));
}

TEST(ResliceView, StretchesTheSliceOverTheWholeViewAtAnySize)
{
    qtTestApp();
    ResliceSagittalDisplay view;
    // The test gives this array away: after setImgData it neither frees nor touches it.
    auto* slice = new unsigned char[640 * 480];
    std::memset(slice, 200, 640 * 480);
    view.setImgData(slice, 640, 480);
    EXPECT_TRUE(view.hasImage());
    view.setImgData(nullptr, 640, 480);  // only a repaint
    // None of these sizes has the slice's 4:3 shape, so a slice drawn in its own proportions would
    // leave a sampled corner black. The points keep away from the ticks at the left edge and the
    // text at the bottom left.
    for (QSize size : {QSize(500, 450), QSize(1200, 500), QSize(640, 900)}) {
        const QImage shot = Shot(view, size.width(), size.height());
        for (QPoint p : {QPoint(size.width() - 1, 0), QPoint(size.width() - 1, size.height() - 1),
                         QPoint(size.width() / 2, size.height() / 4)})
            EXPECT_EQ(shot.pixel(p), qRgb(200, 200, 200)) << size.width() << "x" << size.height();
    }
}

TEST(ResliceView, PressPlacesTheCursorAndEachWheelNotchMovesItOneRow)
{
    qtTestApp();
    ResliceSagittalDisplay view;
    view.resize(500, 450);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(120, 80), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    // cursor() is the view's own and returns a QPoint; it hides QWidget::cursor(), which returns a
    // QCursor.
    EXPECT_EQ(view.cursor(), QPoint(120, 80));
    // Wheel angles come in eighths of a degree and a notch is 120, so 360 is three notches: row 80
    // becomes 83 and the column stays.
    QWheelEvent wheel(QPointF(120, 80), QPointF(120, 80), QPoint(), QPoint(0, 360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &wheel);
    EXPECT_EQ(view.cursor(), QPoint(120, 83));
}

// The depth along the needle under the cursor, written at the bottom left:
// the view's own pen and font on black, compared with the view there.
TEST(ResliceView, WritesTheDistanceAlongTheNeedleUnderTheCursor)
{
    qtTestApp();
    ResliceSagittalDisplay view;
    // Depth zero draws no depth ticks, which would otherwise run into the compared corner.
    view.setDisplayParams(0, 1, 1, 0);
    // Output pixels as the view's; the needle runs down column 300, two rows a mm.
    const double origin[2] = {300, 0};
    double steps[2] = {0, 2};
    view.setNeedle(origin, steps, 450, 500, 1.0f);
    const QRect corner(0, 400, 150, 50);
    // The press is at column 100, well away from the needle's column 300, so the distance follows
    // from the cursor's row alone.
    auto writtenAt = [&](int row) {
        view.resize(500, 450);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, row), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &press);
        return Shot(view, 500, 450).copy(corner);
    };
    auto expected = [&](const QString& text) {
        QImage image(500, 450, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setFont(view.font());
        painter.setPen(QPen(QBrush(Qt::white), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawText(QRect(0, 0, 500, 450).bottomLeft(), text);
        painter.end();
        return image.copy(corner);
    };
    EXPECT_EQ(writtenAt(100), expected("50 mm"));
    // Row 161 at two rows a mm is 80.5 mm, written without its half.
    EXPECT_EQ(writtenAt(161), expected("80 mm"));
    // A needle that does not go down gives no distance.
    steps[1] = 0;
    view.setNeedle(origin, steps, 450, 500, 1.0f);
    EXPECT_EQ(writtenAt(100), expected(""));
}

// A recorded sweep plays its frames into the tool at their positions; a
// file whose sizes are not positive or whose bytes fall short is refused.
TEST(ResliceWindow, PlaysARecordedSweepIntoTheTool)
{
    qtTestApp();
    ScratchFolder folder;
    CVolumeslicerTool* tool = CVolumeslicerTool::getInstance();
    ResliceDialog& dialog = *tool->dialog();
    EXPECT_FALSE(dialog.OpenFile(QString::fromStdString(folder.store("short.bpr", BprBytes(5, 64, 32, 64 * 32 * 4)).string())));
    // The next two files have empty bodies. Their sizes ask for zero or fewer bytes, so a check of
    // the length alone would accept them; the sizes themselves must be tested.
    EXPECT_FALSE(dialog.OpenFile(QString::fromStdString(folder.store("zero.bpr", BprBytes(5, 0, 32, 0)).string())));
    EXPECT_FALSE(dialog.OpenFile(QString::fromStdString(folder.store("neg.bpr", BprBytes(-5, 64, 32, 0)).string())));

    ASSERT_TRUE(dialog.OpenFile(QString::fromStdString(folder.store("sweep.bpr", BprBytes(5, 64, 32, 64 * 32 * 5)).string())));
    EXPECT_EQ(dialog.playback().frames, 5);
    // The event loop has to run until loading reports 100; only then are frames stepped.
    ASSERT_TRUE(runQtUntil([&] { return dialog.form().wProgressBarInit->value() == 100; }));
    // Calls the timer's handler directly while no event loop runs, so exactly four of the five
    // frames are played.
    for (int i = 0; i < 4; ++i)
        dialog.timerTimeout();
    for (int f = 0; f < 4; ++f) {
        // Frame f was filled with f + 1, so matching first and last bytes show that it landed at
        // its own position and in full length.
        const std::vector<std::uint8_t> frame = tool->store()->CopyFrame(f);
        ASSERT_EQ(frame.size(), 64u * 32u);
        EXPECT_EQ(frame.front(), f + 1);
        EXPECT_EQ(frame.back(), f + 1);
    }
    EXPECT_EQ(tool->GetNumImages(), 4);
    // The tool is shared by the whole process, so it is torn down here; the dialog reference came
    // from it and must not be used afterwards.
    CVolumeslicerTool::destroyInstance();
}
