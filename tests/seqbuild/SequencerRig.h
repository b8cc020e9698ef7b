#pragma once

#include "FocusRecord.h"
#include "RecordingDriver.h"
#include "SequencerBindings.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/CSequencerVariables.h"
#include "seqbuild/CineMemory.h"
#include "seqbuild/Sequencer.h"
#include "simulators/PciSimulatedKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace seqbuild_test {

// The sequencer variables the rig binds, onto the imaging fixtures' integers.
inline const char kSequencerAssignments[] = R"(<?xml version="1.0"?>
<sequencer>
  <optimizations/>
  <variables>
    <variable id="B RF Decimation" type="integer.alias" value="depth" source="imaging"/>
    <variable id="Probe ID 0" type="integer.alias" value="gain" source="imaging"/>
    <variable id="Probe ID 1" type="integer.alias" value="gainB" source="imaging"/>
    <variable id="Probe ID 2" type="integer.alias" value="gainC" source="imaging"/>
  </variables>
</sequencer>
)";

// One data block the test sequencer lays out.
struct BlockLayout {
    uData type;
    unsigned lines = 1;
    unsigned lineSize = 60;
    unsigned frames = 1;
    unsigned group = 0;
    bool active = true;
};

// The smallest concrete sequencer: its data blocks come from layout, the
// gain curve of a line is the one of its beam number, and the calculations
// are counted.
class TestSequencer : public Sequencer {
public:
    using Sequencer::ComputeElement;
    using Sequencer::DirectTransfer;
    using Sequencer::DMABlockList;
    using Sequencer::finishRaylineTable;
    using Sequencer::GetAperture;
    using Sequencer::GetFocusTableFileName;
    using Sequencer::SynchronizeBlocks;

    int GetLineAngle(int, LineType) const override { return 0; }
    int GetTGCLine(int beam, LineType type, LineType next, int zone) const override
    {
        tgcRequests.emplace_back(beam, type, next, zone);
        return beam;
    }
    std::wstring getFocusCacheId() const override { return L"B"; }

    bool GetVariables(bool force) override
    {
        const bool result = Sequencer::GetVariables(force);
        if (connector)
            m_probeConnector = *connector;
        return result;
    }
    bool Calculate(bool force) override
    {
        ++calculations;
        return Sequencer::Calculate(force);
    }
    void AddImageSpaces() override
    {
        Sequencer::AddImageSpaces();
        for (const BlockLayout& wanted : layout)
            addBlock(wanted);
    }
    void addBlock(const BlockLayout& wanted)
    {
        auto block = std::make_unique<DataBlock>();
        block->SetupFrames()
            .SetLines(wanted.lines)
            .SetLineSize(wanted.lineSize)
            .SetFramesPerSequence(wanted.frames)
            .SetGroup(wanted.group);
        block->SetActive(wanted.active);
        m_dataBlocks[wanted.type].push_back(std::move(block));
    }

    // One line into the first RF block per pass, two passes per cycle: the
    // least the DMA controller finishes.
    void planTransfers()
    {
        m_dmaController->reset();
        for (const auto& block : m_dataBlocks[udtRF])
            m_dmaController->addBlock(ltRF, block->GetFrameSize(), static_cast<int32_t>(block->GetFramesPerSequence()));
        m_dmaController->selectBlock(0);
        DirectTransfer(LineRF, static_cast<int>(m_dataBlocks[udtRF].front()->GetLineSize()), true, 0);
        m_dmaController->setFrameCount(2);
    }

    std::vector<BlockLayout> layout;
    std::optional<int> connector;
    int calculations = 0;
    mutable std::vector<std::tuple<int, LineType, LineType, int>> tgcRequests;
};

// A sequencer over real variable bindings, a real cine memory and a
// recording third-generation driver with its card open on a simulated
// board whose connector 0 holds probe 7.
template <typename Seq>
class SequencerRigOf : public SequencerBindingsTest {
protected:
    static constexpr int kProbeId = 7;

    void SetUp() override
    {
        SequencerBindingsTest::SetUp();
        bindVariables();
        probe.m_id = kProbeId;
        startDriver(3, 3);
    }

    // The assignments the sequencer reads through.
    virtual void bindVariables()
    {
        settings.store("sequencer.xml", kSequencerAssignments);
        ASSERT_TRUE(vars.Load(SEQ_IMAGING, store.Sources()));
        seq.SetVariables(&vars);
    }

    void TearDown() override
    {
        stopDriver();
        KvzDriverFactory::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0);
    }

    // A fresh board and recording driver of that PCI and module version.
    void startDriver(int pciVersion, int moduleVersion, int channels = 64)
    {
        stopDriver();
        kit = std::make_shared<simulators::PciSimulatedKit>();
        simulators::PciSimulatedBoardConfig config = boardConfig;
        config.generation = 3;
        config.pciVersion = pciVersion;
        config.moduleVersion = moduleVersion;
        config.probeCodes = {kProbeId, 31, 4};
        board = kit->plug(config);
        KvzDriverFactory::configure(kit, 0.0);
        driver = new RecordingDriver();
        KvzDriverFactory::install(kvz::Released<KvzDriverBase>(driver));
        driver->setHardwareConfig(pciVersion, moduleVersion, channels);
        ASSERT_TRUE(driver->InitHW(false));
        driver->calls.clear();
    }

    void stopDriver()
    {
        if (!driver)
            return;
        driver->closeHW();
        KvzDriverFactory::destroyInstance();
        driver = nullptr;
    }

    // The sequencer created over the cine memory with the rig's probe.
    void create()
    {
        ASSERT_TRUE(cine.create(0x10000, driver ? driver->getWinDriverHandle() : nullptr,
                                driver ? static_cast<uint32_t>(driver->getCardHandle()) : 0));
        ASSERT_TRUE(seq.Create(&cine, nullptr, &probe));
    }

    // The sequencer created with one RF block planned for DMA, so that a
    // complete load can finish; nothing recorded yet.
    void createLoadable()
    {
        seq.layout = {{udtRF}};
        create();
        seq.planTransfers();
        driver->calls.clear();
    }

    std::shared_ptr<simulators::PciSimulatedKit> kit;
    // What startDriver plugs, its versions and probe codes aside.
    simulators::PciSimulatedBoardConfig boardConfig;
    std::shared_ptr<simulators::PciSimulatedBoard> board;
    RecordingDriver* driver = nullptr;
    CSequencerVariables vars;
    KvzProbe probe = linearProbe(128);
    CineMemory cine;
    Seq seq;
};

using SequencerRig = SequencerRigOf<TestSequencer>;

} // namespace seqbuild_test
