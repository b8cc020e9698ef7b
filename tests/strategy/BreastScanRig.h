#pragma once

// The breast-scanner strategy in a strategy collection, with the real
// display collection running one B display that the test feeds frame by
// frame, and the scripted motor controller on a pseudo-terminal behind a
// breast-scanner adapter. Sweep files go to a scratch volume folder.

// The display fixtures first: Qt's keyword macros must not reach the signal
// headers that follow.
#include "display/CollectionFixture.h"

#include "CollectionRig.h"
#include "Strategy/DizeStrategy.h"

#include "breastscan/MotorTestSupport.h"
#include "sysutil/LogLineCapture.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace strategy_test {

// Commands of the breast-scanner kind.
enum DizeCommand : int {
    kMotorInc = 13,
    kMotorDec = 14,
    kHome = 16,
    kGoPosition = 17,
    kPrepare = 18,
    kAcquire = 19,
    kForceStop = 20,
    kReconnect = 21,
};

inline std::vector<unsigned char> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file of little-endian 32-bit integers.
inline std::vector<int32_t> FileInts(const std::filesystem::path& path)
{
    const std::vector<unsigned char> bytes = FileBytes(path);
    std::vector<int32_t> values;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
        values.push_back(static_cast<int32_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                                              static_cast<uint32_t>(bytes[i + 3]) << 24));
    return values;
}

class BreastScanTest : public display_test::CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        initialize({{"B 1", "B", true, CRect(0, 0, display_test::kWidth, display_test::kHeight)}});
    }
    void TearDown() override
    {
        // The strategy leaves the display collection before it goes.
        rig.reset();
        CollectionTest::TearDown();
    }

    // Makes the strategy, with a breast-scanner probe when search is true,
    // so that it finds the motor at once; the probe is a breast-scanner one
    // afterwards in any case. Then the layout starts.
    void Start(bool search = true)
    {
        setup.probe.m_dize = search;
        kvzPath::setPath(kvzPath::Settings, folders.folder().path().wstring() + L"/");
        folders.LoadVariables({{"freeze", "integer", "0"},
                               {"fpv", "integer", "200"},
                               {"degrees", "integer", "0"},
                               {"position", "integer", "0"},
                               {"datatype", "integer", "0"},
                               {"homed", "integer", "0"},
                               {"acqStart", "integer", "0"},
                               {"acqEnd", "integer", "1"},
                               {"mode", "string", "B"}});
        rig = std::make_unique<CollectionRig>(
            folders, std::vector<std::string>{Entry("Dize Control", "dize",
                                                    {{"Freeze", "freeze"},
                                                     {"MotorFPV", "fpv"},
                                                     {"MotorDegrees", "degrees"},
                                                     {"MotorCurrentPosition", "position"},
                                                     {"DizeDataType", "datatype"},
                                                     {"MotorHomed", "homed"},
                                                     {"AcqStart", "acqStart"},
                                                     {"AcqEnd", "acqEnd"},
                                                     {"Mode", "s:mode"}})});
        strategy = dynamic_cast<DizeStrategy*>(rig->First(13));
        ASSERT_NE(strategy, nullptr);
        strategy->SetVolumeSavePath(CString(volumes.path().wstring()));
        setup.probe.m_dize = true;
        ASSERT_TRUE(create());
        collection->GetAt(0)->Update(true);
        attachRings();
    }

    void Command(int command, int value = 0) { rig->collection.DoCommand(StrategyCommand(command), value, 1); }
    void SetInt(const char* id, int value) { rig->Change(id, value); }
    int Int(const char* id) const { return folders.Int(id); }

    // One frame, different from its neighbours, through the display while
    // the motor stands at position; returns once the frame path has run.
    void FrameAt(int position)
    {
        motor->setPosition(position);
        Frame();
    }
    void Frame()
    {
        ++m_frameId;
        const auto frame = echoes({{m_frameId % lines(), 10 + m_frameId % 40}});
        const std::uint64_t draws = collection->GetDrawPassCount();
        for (auto& ring : rings)
            ring->write(frame.data(), m_frameId);
        platform::named::setEvent(CDisplayCollection::GetDataReadyEventHandle());
        ASSERT_TRUE(waitForDraws(draws + 1));
    }

    // The record of the kind that the display now holds, as bytes.
    std::vector<unsigned char> Record(uData kind)
    {
        int id = 0;
        const CDisplayData data = collection->GetAt(0)->GetData(kind, id);
        if (!data.image)
            return {};
        const std::size_t size = static_cast<std::size_t>(data.bitsPerSample / 8) * data.width * data.height;
        return std::vector<unsigned char>(data.image, data.image + size);
    }

    // The controller's command lines from index mark on.
    std::vector<std::string> LinesSince(std::size_t mark) const
    {
        const std::vector<std::string> all = motor->lines();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end());
    }

    std::filesystem::path Sweep(const char* name) const { return volumes.path() / name; }

    StrategyFolders folders;
    DeviceFolder devices;
    ScratchFolder adapterTree;
    FakeAdapterTree adapters{adapterTree.path()};
    std::unique_ptr<SimulatedMotorController> motor =
        std::make_unique<SimulatedMotorController>(devices.path(), adapters.add(2));
    ScratchFolder volumes;
    std::unique_ptr<CollectionRig> rig;
    DizeStrategy* strategy = nullptr;

private:
    short m_frameId = 0;
};

} // namespace strategy_test
