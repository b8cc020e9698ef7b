/*
 * Runs SequencerCC with two images that have separate rectangles and checks which blocks and
 * shared members each one drives. SetUp gives the second image its own B rectangle, colour
 * rectangle and colour PRP. A test picks the image through "Active Display" and reads the
 * variables, which already refills shared members such as m_imageRect; the data blocks are checked
 * only after a full calculation.
 */
#include "BModeRig.h"

#include "seqbuild/SequencerCC.h"

#include <gtest/gtest.h>

namespace {

class DualColorSequenceTest : public seqbuild_test::BModeRigOf<SequencerCC> {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRigOf<SequencerCC>::SetUp();
        createB(0x2000000);
        setInt("PW Live", 0);
        setText("Dual: BW Image Rect", L"[R] 0, 1500, 0, 127");
        setText("Dual: Color Rect", L"[R] 0, 600, 0, 63");
        setInt("Dual: Color PRP", 300);
    }

    bool calculate()
    {
        read();
        // Set after the read so that Calculate sees every mask bit and no step counts as up to
        // date.
        seq.m_updateMask = -1;
        return seq.Calculate(true);
    }
};

TEST_F(DualColorSequenceTest, FirstImageReadsNoSecondImageVariable)
{
    ASSERT_TRUE(calculate());
    EXPECT_EQ(seq.m_colorPRP, 200);
    EXPECT_EQ(seq.m_imageRect.bottom, 2077);
    EXPECT_EQ(seq.m_colorRect.bottom, 1000);
    // The second image's blocks come from their own rectangles, inactive.
    const DataBlock* b1 = seq.DataBlockByType(udtRF, 1);
    const DataBlock* c1 = seq.DataBlockByType(udtColorRF, 1);
    ASSERT_NE(c1, nullptr);
    EXPECT_FALSE(b1->IsActive());
    EXPECT_FALSE(c1->IsActive());
    EXPECT_EQ(b1->GetGroup(), 1u);
    EXPECT_EQ(c1->GetNumLines(), 33u * 8); // colour lines 0 to 32
    EXPECT_LT(b1->GetLineSize(), seq.DataBlockByType(udtRF, 0)->GetLineSize());
    EXPECT_TRUE(seq.DataBlockByType(udtRF, 0)->IsActive());
    EXPECT_TRUE(seq.DataBlockByType(udtColorRF, 0)->IsActive());
    for (unsigned image = 0; image < 2; ++image) {
        EXPECT_DOUBLE_EQ(seq.DataBlockByType(udtRF, image)->GetMainPercentage(), 0.2);
        EXPECT_DOUBLE_EQ(seq.DataBlockByType(udtColorRF, image)->GetMainPercentage(), 0.3);
    }
}

TEST_F(DualColorSequenceTest, SecondImageTakesOverTheSharedMembers)
{
    // The first read settles the first image's values, so the next mask reports what the switch
    // changed.
    read();
    setInt("Active Display", 1);
    const int mask = read();
    EXPECT_EQ(mask & 0x52, 0x52); // another height: focus, gain and sequence
    EXPECT_EQ(seq.m_colorPRP, 300);
    EXPECT_EQ(seq.m_imageRect.bottom, 1500);
    EXPECT_EQ(seq.m_colorLineRect.right, 32);
    ASSERT_TRUE(calculate());
    EXPECT_FALSE(seq.DataBlockByType(udtRF, 0)->IsActive());
    EXPECT_TRUE(seq.DataBlockByType(udtRF, 1)->IsActive());
    EXPECT_TRUE(seq.DataBlockByType(udtColorRF, 1)->IsActive());
}

TEST_F(DualColorSequenceTest, FlatSecondBoxIsNotMadeValid)
{
    // Top and bottom are both 300, so the box spans no depth: the bottom stays at 300 and a colour
    // line gets 0 samples.
    setInt("Active Display", 1);
    setText("Dual: Color Rect", L"[R] 300, 300, 0, 63");
    read();
    EXPECT_EQ(seq.m_colorRect.bottom, 300);
    EXPECT_EQ(seq.m_colorLineSamples, 0);
}

} // namespace
