#pragma once

// A B display of a motorised sweep probe (live 3-D or reslice 3-D) beside
// the B display of the fixture, on the same variables and B ring, driven
// one frame at a time as the processing thread drives it.

#include "BDisplayFixture.h"

namespace display_test {

template <typename Kind>
class SweepDisplay : public Kind {
public:
    using CDisplay::m_currentFrames;
    using CDisplay::m_framesSinceUpdate;
    using Kind::UpdateDisplay;
};

template <typename Kind>
class SweepDisplayTest : public BDisplayTest {
protected:
    explicit SweepDisplayTest(std::vector<BVariables::Declaration> extra) : BDisplayTest(std::move(extra)) {}

    void SetUp() override
    {
        BDisplayTest::SetUp();
        sweep = new SweepDisplay<Kind>;
        ASSERT_TRUE(sweep->Create(info("Sweep"), &variables.assigned, &parent));
        sweep->AddCineBlock(udtRF, &bRing->block);
    }
    void TearDown() override
    {
        if (sweep)
            sweep->DestroyWindow();
        BDisplayTest::TearDown();
    }
    // One frame written and taken through processing as the thread does.
    void feed(short id)
    {
        const auto rf = echoes({{lines() / 2, 20 + id % 7}});
        bRing->write(rf.data(), id);
        ASSERT_TRUE(sweep->NeedsUpdate());
        sweep->Process();
        sweep->SendSecondaryImages(false);
        sweep->UpdateBuffers();
    }

    SweepDisplay<Kind>* sweep = nullptr;
};

} // namespace display_test
