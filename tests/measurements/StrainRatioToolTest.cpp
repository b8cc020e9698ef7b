/*
 * Drives a caliper tool over small registered pictures and checks that its SR result is the mean
 * of the second rectangle divided by the mean of the first, counting pixels whose mask is not
 * zero. Elastogram owns the pixels and registers their addresses, place() walks the tool through
 * its corners, and ratio() reads what the tool published. The register is static, so an Elastogram
 * has to live until the last ratio that needs it is read. Other tests cover which owner is
 * current, how triggers cycle, and the picture saved with a recorded test case.
 */
#include "ToolRig.h"

#include "Measurements/CStrainRatio.h"
#include "sysutil/sysutil.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

namespace {

// What the strain tools read from the register.
class Register : public CElastoMeasurement {
public:
    using CElastoMeasurement::GetCurrentData;
    using CElastoMeasurement::GetCurrentMask;
    // Adds both tables together, so a removal that touched either one changes the count.
    static std::size_t entries() { return m_elastoData.size() + m_elastoMask.size(); }
};

// One elastogram registered for the test's life.
struct Elastogram {
    // The register keeps these addresses, so pixels set later are seen without registering again,
    // and neither vector may be resized while registered. The picture starts at 0 and wholly
    // outside the mask.
    Elastogram(int w, int h) : width(w), height(h), image(std::size_t(w) * h, 0), mask(std::size_t(w) * h, 0)
    {
        CElastoMeasurement::SetElastoData(this, image.data(), width, height);
        CElastoMeasurement::SetElastoMask(this, mask.data());
    }
    ~Elastogram() { CElastoMeasurement::RemoveData(this); }
    Elastogram(const Elastogram&) = delete;
    Elastogram& operator=(const Elastogram&) = delete;

    void set(int x, int y, std::uint8_t value, bool inside = true)
    {
        image[std::size_t(y) * width + x] = value;
        mask[std::size_t(y) * width + x] = inside ? 255 : 0;
    }
    int width;
    int height;
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> mask;
};

class StrainRatioToolTest : public ::testing::Test {
protected:
    StrainRatioToolTest() : rig(36) {}

    // Corners 0 and 1 span the first rectangle, 2 and 3 the second.
    void place(const std::vector<UPoint>& corners)
    {
        // The tool starts on corner 0, so the first move needs no trigger. The last corner is not
        // triggered either and stays active: after four corners, active() is 3.
        rig.move(corners[0].x, corners[0].y);
        for (std::size_t n = 1; n < corners.size(); ++n) {
            rig.trigger();
            rig.move(corners[n].x, corners[n].y);
        }
    }
    std::optional<double> ratio() const { return rig.result(L"SR", CValue::UNIT_NONE); }

    ToolRig rig;
};

// The owners are neighbours in one array, so the order of their addresses is known. The higher one
// registers first and the lower one still becomes current, so the address decides and not the
// order of arrival.
TEST(ElastoRegister, CurrentIsTheLowestOwnerUntilItGoes)
{
    const char owners[3] = {};
    const std::uint8_t pixels[2] = {1, 2};
    CElastoMeasurement::SetElastoData(&owners[1], &pixels[1], 2, 3);
    CElastoMeasurement::SetElastoData(&owners[0], &pixels[0], 4, 5);
    CElastoMeasurement::SetElastoMask(&owners[1], &pixels[1]);
    CElastoMeasurement::SetElastoMask(&owners[0], &pixels[0]);
    EXPECT_EQ(Register::GetCurrentData().data, &pixels[0]);
    EXPECT_EQ(Register::GetCurrentData().width, 4);
    EXPECT_EQ(Register::GetCurrentMask(), &pixels[0]);

    const std::size_t before = Register::entries();
    // This owner never registered, so its removal must leave both tables as they were.
    CElastoMeasurement::RemoveData(&owners[2]);
    EXPECT_EQ(Register::entries(), before);

    CElastoMeasurement::RemoveData(&owners[0]);
    EXPECT_EQ(Register::GetCurrentData().data, &pixels[1]);
    EXPECT_EQ(Register::GetCurrentData().height, 3);
    EXPECT_EQ(Register::GetCurrentMask(), &pixels[1]);
    CElastoMeasurement::RemoveData(&owners[1]);
    EXPECT_EQ(Register::GetCurrentData().data, nullptr);
    EXPECT_EQ(Register::GetCurrentData().width, 0);
    EXPECT_EQ(Register::GetCurrentMask(), nullptr);
}

TEST_F(StrainRatioToolTest, RatioOfTheMaskedMeans)
{
    Elastogram elasto(40, 30);
    elasto.set(2, 2, 10);
    elasto.set(3, 2, 20);
    elasto.set(4, 2, 250, false);
    for (int x = 10; x < 13; ++x)
        elasto.set(x, 5, 30);
    // The 250 is outside the mask, so the first mean is (10 + 20) / 2 = 15, the second is 30, and
    // the ratio is 30 / 15 = 2.
    place({UPoint(2, 2), UPoint(4, 2), UPoint(12, 5), UPoint(10, 5)});
    ASSERT_TRUE(ratio());
    EXPECT_DOUBLE_EQ(*ratio(), 2.0);

    // The first rectangle's corners in the other order span the same pixels.
    rig.build();
    place({UPoint(4, 2), UPoint(2, 2), UPoint(10, 5), UPoint(12, 5)});
    EXPECT_DOUBLE_EQ(*ratio(), 2.0);

    // One pixel each, and the part of a rectangle off the image counts as outside.
    rig.build();
    // The first rectangle is the single pixel of value 20. The second runs past the 40 by 30
    // picture and meets one masked pixel, the 30 at (12, 5).
    place({UPoint(3, 2), UPoint(3, 2), UPoint(12, 5), UPoint(300, 200)});
    EXPECT_DOUBLE_EQ(*ratio(), 30.0 / 20.0);
}

TEST_F(StrainRatioToolTest, MatchesABruteForceMaskedMean)
{
    Elastogram elasto(64, 48);
    // The fixed seed repeats the same picture on each run. About 160 of 256 pixels fall inside the
    // mask. The two draws passed to set() may be evaluated in either order, which is harmless
    // because mean() reads the finished picture.
    std::mt19937 random(82);
    std::uniform_int_distribution<int> value(0, 255);
    for (int y = 0; y < elasto.height; ++y)
        for (int x = 0; x < elasto.width; ++x)
            elasto.set(x, y, static_cast<std::uint8_t>(value(random)), value(random) < 160);
    // Needs its corners in ascending order and at least one masked pixel, as it divides by the
    // count. That is why the first rectangle, placed from (30, 20) to (5, 3), is passed here from
    // (5, 3).
    const auto mean = [&](int x0, int y0, int x1, int y1) {
        double sum = 0;
        int count = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (elasto.mask[std::size_t(y) * elasto.width + x]) {
                    sum += elasto.image[std::size_t(y) * elasto.width + x];
                    ++count;
                }
        return sum / count;
    };
    place({UPoint(30, 20), UPoint(5, 3), UPoint(40, 10), UPoint(63, 47)});
    ASSERT_TRUE(ratio());
    EXPECT_NEAR(*ratio(), mean(40, 10, 63, 47) / mean(5, 3, 30, 20), 1e-5);
}

TEST_F(StrainRatioToolTest, NothingRegisteredOrUnmaskedGivesZeroAndThreeCalipersNothing)
{
    // No Elastogram exists yet. The result is still published, as 0, which differs from the absent
    // result of an incomplete tool below.
    place({UPoint(2, 2), UPoint(4, 4), UPoint(10, 10), UPoint(12, 12)});
    ASSERT_TRUE(ratio());
    EXPECT_EQ(*ratio(), 0.0);

    Elastogram elasto(40, 30);
    elasto.set(2, 2, 10, false);
    elasto.set(10, 10, 30);
    rig.build();
    // The first rectangle's one pixel is outside the mask, so there is no mean to divide by and
    // the ratio is 0 instead of infinite.
    place({UPoint(2, 2), UPoint(2, 2), UPoint(10, 10), UPoint(10, 10)});
    EXPECT_EQ(*ratio(), 0.0);

    rig.build();
    place({UPoint(2, 2), UPoint(4, 4), UPoint(10, 10)});
    EXPECT_FALSE(ratio());
    EXPECT_FALSE(rig.tool().IsComplete());
}

TEST_F(StrainRatioToolTest, TriggersCycleThroughTheFourCorners)
{
    place({UPoint(2, 2), UPoint(4, 4), UPoint(10, 10), UPoint(12, 12)});
    ASSERT_EQ(rig.active(), 3);
    EXPECT_TRUE(rig.tool().IsComplete());
    // Starts from corner 3, so the first trigger wraps round to 0. The tool is already complete
    // before any of these triggers.
    for (const int next : {0, 1, 2, 3, 0}) {
        rig.trigger();
        EXPECT_EQ(rig.active(), next);
    }
    std::set<EDisplayType> displays;
    rig.tool().GetDisplays(displays);
    EXPECT_EQ(displays, (std::set<EDisplayType>{DISPLAY_ELASTO_OVERLAYED, DISPLAY_ELASTO}));
}

TEST_F(StrainRatioToolTest, TestCaseSavesTheElastogramBesideItsActions)
{
    const std::filesystem::path dump = rig.scratch.folder.path() / "dump";
    const std::filesystem::path tests = dump / "tests";
    std::filesystem::create_directories(tests);
    kvzPath::setPath(kvzPath::Dump, dump.wstring());
    // Takes the first two numbers, so the tool has to pick 02 and leave these files alone.
    for (const char* taken : {"Elasto Data 00.png", "Elasto Data 01.png"})
        rig.scratch.folder.write("dump/tests/" + std::string(taken), "x");

    Elastogram elasto(6, 4);
    // Values run from 0 to 53 and differ for each pixel, so swapped axes or a wrong row stride
    // would show. Even columns are inside the mask.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            elasto.set(x, y, static_cast<std::uint8_t>(10 * x + y), x % 2 == 0);
    const auto record = [&] {
        kvzXMLFile document;
        document.newDocument(L"measurementtest", false);
        // The using declaration makes the inherited member accessible through Slot, while the
        // pointer formed from it still belongs to CMeasurement and so can be applied to the rig's
        // tool.
        struct Slot : CMeasurement {
            using CMeasurement::FillActionList;
        };
        ((rig.tool()).*(&Slot::FillActionList))(document.getRootElement());
        return std::make_pair(document.getRootElement().getAttribute(L"elastoData", L""),
                              document.getRootElement().getChildCount());
    };

    // Switched off, nothing is written.
    place({UPoint(1, 1), UPoint(2, 2), UPoint(3, 3), UPoint(4, 3)});
    EXPECT_EQ(record().first, L"");
    EXPECT_FALSE(std::filesystem::exists(tests / "Elasto Data 02.png"));

    sysutil::WriteProfileInt(L"Settings\\Measurements", L"GenerateTestCases", 1);
    // The tool is rebuilt after the setting is written, so that it works with the new value.
    rig.build();
    place({UPoint(1, 1), UPoint(2, 2), UPoint(3, 3), UPoint(4, 3)});
    const auto [name, actions] = record();
    EXPECT_EQ(name, L"Elasto Data 02.png");
    EXPECT_GT(actions, 0);
    const std::filesystem::path written = tests / "Elasto Data 02.png";
    ASSERT_TRUE(std::filesystem::exists(written));

    QImage picture(QString::fromStdString(written.string()));
    ASSERT_EQ(picture.width(), 6);
    ASSERT_EQ(picture.height(), 4);
    // Red and green carry the elastogram and blue carries the mask: pixel (4, 3) is 43, 43, 255
    // and pixel (3, 2) is 32, 32, 0.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            EXPECT_EQ(qRed(pixel), 10 * x + y);
            EXPECT_EQ(qGreen(pixel), 10 * x + y);
            EXPECT_EQ(qBlue(pixel), x % 2 == 0 ? 255 : 0);
            EXPECT_EQ(qAlpha(pixel), 255);
        }
    QProcess check;
    // Needs the pngcheck program on the search path. If it cannot start, waitForFinished returns
    // false and the test fails here.
    check.start("pngcheck", {QString::fromStdString(written.string())});
    ASSERT_TRUE(check.waitForFinished(10000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    sysutil::WriteProfileInt(L"Settings\\Measurements", L"GenerateTestCases", 0);
}

} // namespace
