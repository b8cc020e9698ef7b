#include "QtTestApp.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <optional>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// Whether the upper halves of the YMM registers hold anything, where the CPU
// can tell (XINUSE through XGETBV 1).
std::optional<bool> ymmUpperInUse()
{
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX))
        return std::nullopt;
    if (!__get_cpuid_count(0xD, 1, &a, &b, &c, &d) || !(a & (1u << 2)))
        return std::nullopt;
    unsigned low = 0, high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & (1u << 2)) != 0;
#else
    return std::nullopt;
#endif
}

void dirtyWithQtFill()
{
    static QImage image(64, 64, QImage::Format_RGB32);
    image.fill(0xFF123456u);
}

// The image chain's SSE2 code runs after drawing on the processing thread;
// every drawing call that runs Qt must not leave it to pay for Qt's AVX2.
TEST(VectorUpperStateTest, DrawingLeavesTheUpperHalvesClean)
{
    qtTestApp();
    dirtyWithQtFill();
    const std::optional<bool> seen = ymmUpperInUse();
    if (!seen || !*seen)
        GTEST_SKIP() << "this CPU does not show Qt's fill leaving the upper halves in use";

    CBitmap target;
    target.CreateBitmap(400, 300, 1, 32, nullptr);
    CDC dc, fresh;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&target);
    CPen thick(PS_SOLID, 3, RGB(255, 255, 255));
    CBitmap made;
    const struct {
        const char* name;
        std::function<void()> draw;
    } cases[] = {
        {"memory context", [&] { fresh.CreateCompatibleDC(nullptr); }},
        {"bitmap", [&] { made.CreateBitmap(16, 16, 1, 32, nullptr); }},
        {"filled rectangle", [&] { dc.FillSolidRect(CRect(2, 2, 30, 20), RGB(255, 255, 255)); }},
        {"line", [&] { dc.SelectObject(&thick); dc.MoveTo(0, 0); dc.LineTo(300, 200); }},
    };
    for (const auto& c : cases) {
        dirtyWithQtFill();
        c.draw();
        EXPECT_EQ(ymmUpperInUse(), std::optional<bool>(false)) << c.name;
    }
}

} // namespace
