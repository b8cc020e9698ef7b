#include "BDisplayFixture.h"

using namespace display_test;

namespace {

class BDisplayImageTest : public BDisplayTest {};

} // namespace

TEST_F(BDisplayImageTest, PointTargetsLandWhereThePixelGeometryPutsThem)
{
    const std::vector<Target> targets = {{lines() / 5, 15}, {lines() / 2, 40}, {4 * lines() / 5, 25}};
    const auto frame = echoes(targets);
    bRing->write(frame.data(), 1);
    ASSERT_TRUE(runRoad());
    EXPECT_EQ(display->m_framesSinceUpdate, 0);
    for (const Target& t : targets) {
        const auto [tx, ty] = pixelOf(t.line, t.sample);
        int bestX = -1, bestY = -1;
        std::uint32_t best = 0;
        for (int y = std::max(ty - 6, 0); y <= std::min(ty + 6, kHeight - 1); ++y)
            for (int x = std::max(tx - 6, 0); x <= std::min(tx + 6, kWidth - 1); ++x)
                if ((display->pixel(x, y) & 0xFF) > best)
                    best = display->pixel(x, y) & 0xFF, bestX = x, bestY = y;
        EXPECT_GT(best, 100u);
        EXPECT_LE(std::abs(bestX - tx), 2) << t.line << "," << t.sample;
        EXPECT_LE(std::abs(bestY - ty), 2) << t.line << "," << t.sample;
    }
    // Away from the targets the image stays dark.
    EXPECT_LT(display->pixel(2, kHeight - 2) & 0xFF, 20u);
}
