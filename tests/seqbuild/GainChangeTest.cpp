/*
 * Checks that a gain change on a running board recalculates and loads no more than it has to, with
 * the same result as a full calculation. Counting wraps a sequencer and notes which calculations
 * run, tablesOf copies the loaded tables, and the rig plays a list of changes against a simulated
 * board. Every change stays in force for the ones after it, so each is compared with the tables
 * just before it. B and colour sequencers share the rig and differ in their settings and lists.
 */
#include "BModeRig.h"

#include "seqbuild/FocusTable.h"
#include "seqbuild/GainTable.h"
#include "seqbuild/RaylineParameterSet.h"
#include "seqbuild/SequencerColor.h"
#include "seqbuild/ShootTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Memory = simulators::PciSimulatedBoard::Memory;
using Computed = std::map<std::string, int>;

// A sequencer that counts the tables it computes.
template <typename Base>
class Counting : public Base {
public:
    // The qualified call to Base runs the real calculation; an unqualified one would dispatch back
    // here and never end.
    void CalcTGCTable() override { count("gain", [&] { Base::CalcTGCTable(); }); }
    void CalcShootTable() override { count("shoots", [&] { Base::CalcShootTable(); }); }
    void CalcFocusTable() override { count("foci", [&] { Base::CalcFocusTable(); }); }
    void CalcApertureTables() override { count("apertures", [&] { Base::CalcApertureTables(); }); }
    bool CalcFocusDistances() override
    {
        // This and SetupSequencing return a result, which the void callback of count can't pass
        // on, so they count for themselves.
        ++computed["zones"];
        return Base::CalcFocusDistances();
    }
    bool SetupSequencing(bool force) override
    {
        ++computed["sequence"];
        return Base::SetupSequencing(force);
    }

    // A name appears once its calculation has run, so comparing with an empty map proves that none
    // of the counted ones did.
    Computed computed;

private:
    void count(const char* table, const std::function<void()>& calculate)
    {
        ++computed[table];
        calculate();
    }
};

// Every table the sequencer loads, word by word.
struct Tables {
    std::vector<uint32_t> gain;
    std::vector<uint32_t> shoots;
    std::vector<uint32_t> foci;
    std::vector<uint8_t> raylines;
    bool operator==(const Tables&) const = default;
};

// Takes copies, because later calculations change the sequencer's own tables. The focus tables
// must have been built, as their pointers are null before that.
Tables tablesOf(const Sequencer& seq)
{
    Tables tables;
    const GainTable& gain = *seq.m_gainTable;
    // The used length is the base address of the last curve plus its size. Without curves the
    // index is -1 and the gain part stays empty.
    const int last = gain.getNumCurves() - 1;
    if (last >= 0)
        tables.gain.assign(gain.getTGCData(), gain.getTGCData() + gain.getTGCBaseAddr(last) + gain.getTGCSize(last));
    const ShootTable& shoots = *seq.m_shootTable;
    tables.shoots.assign(shoots.getData(), shoots.getData() + shoots.getTableSize());
    const FocusTable& foci = *seq.m_focusTable;
    for (int bank = 0; bank < 4; ++bank)
        tables.foci.insert(tables.foci.end(), foci.getFocusData()[bank], foci.getFocusData()[bank] + foci.getSize());
    const RaylineParameterSet& raylines = *seq.m_raylineParams;
    // Copies just the bytes of the lines in use, not the whole buffer.
    tables.raylines.assign(raylines.m_buffer.begin(),
                           raylines.m_buffer.begin() + raylines.m_bytesPerLine * raylines.m_lineCount);
    return tables;
}

// A change of one setting while the board images.
struct GainChange {
    const char* name;
    std::function<void()> change;
    // The update bits that read() must return for this change.
    int marks;
    // What Calculate computes, and what reaches the running board.
    Computed computed;
    // Driver calls in the order they are made.
    std::vector<std::string> loads;
};

// A sequencer of the fixture variables, sequenced and loaded in full.
template <typename Seq>
class GainChangeRig : public seqbuild_test::BModeRigOf<Counting<Seq>> {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRigOf<Counting<Seq>>::SetUp();
        this->createB(0x2000000);
        // Runs before read(), so that the settings of a derived fixture are part of the first full
        // calculation.
        prepare();
        this->read();
        ASSERT_TRUE(this->seq.UpdateSequencing(true));
    }
    virtual void prepare() {}

    // Each change made on the running board: the tables it computes and
    // loads are those a full calculation gives, and only those changed.
    void expectOnlyTheGainComputed(const std::vector<GainChange>& changes)
    {
        // The base class depends on a template parameter, so its members are found only through
        // this.
        auto& seq = this->seq;
        for (const GainChange& c : changes) {
            SCOPED_TRACE(c.name);
            const Tables before = tablesOf(seq);
            c.change();
            ASSERT_EQ(this->read(), c.marks);
            ASSERT_TRUE(Sequencer::LoadsWhileRunning(c.marks));
            // Cleared after read() and before the calculation, so that the counts and calls belong
            // to this change alone.
            seq.computed.clear();
            this->driver->calls.clear();
            // The driver has to report a running board for both steps; the flag is dropped again
            // before the full calculation below.
            this->driver->running = true;
            EXPECT_TRUE(seq.Calculate(false));
            EXPECT_TRUE(seq.LoadWhileRunning());
            this->driver->running = false;
            EXPECT_EQ(seq.computed, c.computed);
            EXPECT_EQ(this->driver->names(), c.loads);

            const Tables fast = tablesOf(seq);
            EXPECT_EQ(fast.shoots, before.shoots);
            EXPECT_EQ(fast.foci, before.foci);
            EXPECT_EQ(fast.raylines, before.raylines);
            // Works both ways: a counted gain calculation must alter the curve, so a new setting
            // that gives the old curve fails here, and without a calculation the curve must stay
            // as it was.
            EXPECT_EQ(fast.gain != before.gain, c.computed.count("gain") != 0) << "the gain curve changed";
            EXPECT_EQ(this->board->memory(Memory::Coefficient, 0, fast.gain.size()), fast.gain)
                << "the board holds the new gain curve";

            // Setting all bits marks everything as changed, so the forced calculation can't skip a
            // table and serves as the reference.
            seq.m_updateMask = -1;
            ASSERT_TRUE(seq.Calculate(true));
            EXPECT_TRUE(tablesOf(seq) == fast) << "a full calculation gives the same tables";
        }
    }
};

using BGainChangeTest = GainChangeRig<SequencerB>;

TEST_F(BGainChangeTest, AGainComputesOnlyTheGainCurveAsAFullCalculationWould)
{
    // The first two changes alter the curve. The amplification is loaded by a call of its own,
    // with no table computed.
    expectOnlyTheGainComputed({
        {"Gain V Offset", [this] { setInt("Gain V Offset", 300); }, Sequencer::kUpdateGain, {{"gain", 1}},
         {"loadGainTable"}},
        {"B Analog TGC", [this] { setText("B Analog TGC", L"[C] 10, 30, 90, 40"); }, Sequencer::kUpdateGain,
         {{"gain", 1}}, {"loadGainTable"}},
        {"B VCA Amplification", [this] { setInt("B VCA Amplification", 3); }, Sequencer::kUpdateVCA, {},
         {"loadVCA"}},
    });
}

class ColourGainChangeTest : public GainChangeRig<SequencerColor> {
protected:
    void prepare() override
    {
        // These settings go in through prepare() because the colour sequencer needs them for its
        // very first calculation.
        setInt("PW Live", 0);
        setInt("Color Sampling Freq", 40000000);
        setText("Color Rect", L"[R] 0, 1950, 32, 93");
    }
};

TEST_F(ColourGainChangeTest, AColourGainCurveComputesOnlyTheGainAndTheColourGainNothing)
{
    expectOnlyTheGainComputed({
        {"Color TGC (Analog)", [this] { setText("Color TGC (Analog)", L"[C] 20, 50, 70, 50"); },
         Sequencer::kUpdateGain, {{"gain", 1}}, {"loadGainTable"}},
        {"Gain V Offset", [this] { setInt("Gain V Offset", 400); }, Sequencer::kUpdateGain, {{"gain", 1}},
         {"loadGainTable"}},
        // Read, and acted on by nothing: no table, no load.
        {"Color Gain", [this] { setInt("Color Gain", 1500); }, 0, {}, {}},
    });
}

} // namespace
