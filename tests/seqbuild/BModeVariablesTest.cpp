#include "BModeRig.h"

#include <gtest/gtest.h>

namespace {

using seqbuild_test::BModeRig;

TEST_F(BModeRig, Smoke)
{
    createB();
    seq.m_updateMask = -1;
    EXPECT_TRUE(seq.GetVariables(true));
    printf("mask %x rect %d %d %d %d sf %d lines %d\n", seq.m_updateMask, seq.m_imageRect.left, seq.m_imageRect.top, seq.m_imageRect.right, seq.m_imageRect.bottom, seq.m_samplingFreq, seq.m_lineDensity);
    EXPECT_TRUE(seq.Calculate(true));
    printf("zones %zu seqtime %d raylines %zu\n", seq.m_zoneLineDurations.size(), seq.m_sequenceTime, seq.m_raylines.size());
    EXPECT_TRUE(seq.Load(true));
    for (auto& c : driver->calls) printf("%s\n", c.c_str());
}

} // namespace
