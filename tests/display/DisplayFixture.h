/*
 * Building blocks for display tests: cine memory, variable collections loaded from small XML
 * files, and a fixture that installs the collections in CDisplay. Each collection writes its
 * declarations to a scratch folder, opens the file and loads itself from it, so a test can only
 * set variables that were declared there. Setting a value does not by itself update a display;
 * tests do that with Update. CDisplay holds the mode and system collections as static pointers, so
 * they must be set before a display reads them and cleared before their owner dies.
 */
#pragma once

// Before Qt's headers, whose keyword macros would eat the signal templates' words.
#include "Display/CDisplay.h"
#include "Display/COverlay.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "variables/CAssignedVariableCollection.h"
#include "variables/CVariable.h"

#include "platform/ScratchFolder.h"
#include "platformgui/QtTestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace display_test {

constexpr uData kB = static_cast<uData>(4);
constexpr uData kRF = static_cast<uData>(16);

inline DisplayInfo info(const std::string& id, EDisplayType type = DISPLAY_B)
{
    DisplayInfo result;
    result.m_id = id;
    result.m_type = type;
    return result;
}

// A cine block over its own memory; by default each frame's bytes hold the
// low byte of the hardware id written with it.
class CineRing {
public:
    // Reserves 6 bytes per frame beyond its data. With the defaults that is 8 * (4 * 1 + 6) = 80
    // bytes. The block works directly in this memory and does not get a buffer of its own from
    // here.
    explicit CineRing(unsigned frames = 8, unsigned lineSize = 4, unsigned lines = 1)
        : memory(frames * (lineSize * lines + 6))
    {
        block.Resize(memory.data(), static_cast<unsigned>(memory.size()));
        block.SetupFrames().SetLines(lines).SetLineSize(lineSize).SetLastFrameId(16000);
    }
    // Fills a whole frame with one byte value, so ids that differ by 256 look the same: 1 and 257
    // both give bytes of 1.
    void write(short hwid)
    {
        std::vector<unsigned char> frame(block.GetDataSize(), static_cast<unsigned char>(hwid));
        write(frame.data(), hwid);
    }
    // data must point to at least GetDataSize() bytes; the length is not passed in and cannot be
    // checked. The block's lock is held during the write, so a reader that takes the same lock
    // never sees half a frame.
    void write(const void* data, short hwid, short extra = 0)
    {
        CriticalSectionLock lock(block.GetCriticalSection());
        block.WriteFrame(static_cast<const unsigned char*>(data), block.GetDataSize(), hwid, extra, false);
    }

    // Declared before block, so it is created first and destroyed last. It must not be resized
    // later, because the block keeps working on the address it was given.
    std::vector<unsigned char> memory;
    CineBlock block;
};

// A display's own variables, as a display description declares them.
class DisplayVariables {
public:
    DisplayVariables()
    {
        const std::wstring path = folder.write("display.xml", R"(<display><variables>
  <variable id="Display Rectangle" type="rectangle"/>
  <variable id="Active" type="integer" value="0"/>
  <variable id="Frozen State" type="integer" value="0"/>
  <variable id="Exists" type="boolean" value="true"/>
</variables></display>)");
        EXPECT_TRUE(file.open(path, true));
        assigned.Initialize(file.getRootElement(), {});
    }
    // The change set is dropped on return, so the test has to call Update on the display itself.
    // ASSERT only leaves this helper; the test continues after a failure.
    void setInt(const char* id, int value)
    {
        VariableChangeSet changed;
        ASSERT_TRUE(assigned.WriteInt(id)->SetValue(value, changed));
    }
    void setExists(bool value)
    {
        VariableChangeSet changed;
        ASSERT_TRUE(assigned.WriteBoolean("Exists")->SetValue(value, changed));
    }
    void setRect(int left, int top, int right, int bottom)
    {
        VariableChangeSet changed;
        ASSERT_TRUE(assigned.WriteRect("Display Rectangle")->SetValue(URect(left, top, right, bottom), changed));
    }

    ScratchFolder folder;
    kvzXMLFile file;
    CAssignedVariableCollection assigned;
};

// The imaging mode and the frame rate as the displays read them.
class Modes : public CModeVariableCollection {
public:
    // extra: further variable declarations of the list.
    explicit Modes(const std::string& extra = "") : CModeVariableCollection(false)
    {
        // extra is pasted in front of the closing tag and therefore has to be complete variable
        // elements. Loading happens in the constructor body because folder and file are members
        // and do not exist yet while the base class is built.
        const std::wstring path = folder.write("imaging.lst.xml", R"(<list><variables>
  <variable id="mode id" type="string"/>
  <variable id="base mode" type="string"/>
  <variable id="frame rate" type="integer"/>
)" + extra + "</variables></list>");
        EXPECT_TRUE(file.open(path, true));
        EXPECT_TRUE(LoadVariables(file.getRootElement(), SOURCE_IMAGING, nullptr));
    }
    // Takes the mode as a number and sets it through the string id that imagingMode gives for it.
    void setMode(int mode) { ASSERT_TRUE(SetModeID(imagingMode(mode))); }
    void setRate(int rate) { ASSERT_TRUE(SetVariable("frame rate", rate, nullptr, UPDATE_NONE)); }

    ScratchFolder folder;
    kvzXMLFile file;
};

// The system collection cut down to the one variable that tells whether the system is frozen,
// stored as 1 or 0.
class Freeze : public CSystemVariableCollection {
public:
    Freeze()
    {
        const std::wstring path = folder.write("system.lst.xml", R"(<list><variables>
  <variable id="freezestatus" type="integer"/>
</variables></list>)");
        EXPECT_TRUE(file.open(path, true));
        EXPECT_TRUE(LoadVariables(file.getRootElement(), SOURCE_SYSTEM, nullptr));
    }
    void set(bool frozen) { ASSERT_TRUE(SetVariable("freezestatus", frozen ? 1 : 0, nullptr, UPDATE_NONE)); }

    ScratchFolder folder;
    kvzXMLFile file;
};

// Opens the base class's state to the tests.
class TestDisplay : public CDisplay {
public:
    using CDisplay::CalcTiming;
    using CDisplay::ComputeRealtimeLR;
    using CDisplay::CopyMask;
    using CDisplay::m_active;
    using CDisplay::m_cineFrame;
    using CDisplay::m_clientRect;
    using CDisplay::m_currentFrames;
    using CDisplay::m_dropped;
    using CDisplay::m_frameId;
    using CDisplay::m_lineDuration;
    using CDisplay::m_maskBitmap;
    using CDisplay::m_pendingFrames;
    using CDisplay::m_processMutex;
    using CDisplay::m_tnteePhase;
    using CDisplay::PopulateASRVariables;
    using CDisplay::RecordDrawLineTime;
    using CDisplay::SetupCineBlocks;
    using CDisplay::m_showTiming;
    using CDisplay::m_timings;
    using CDisplay::TimingText;

    int updates = 0;
    // Set to true by the destructor, which lets a test notice when a display is deleted by someone
    // else. The bool has to outlive the display.
    bool* deletedFlag = nullptr;

    ~TestDisplay() override
    {
        if (deletedFlag)
            *deletedFlag = true;
    }

protected:
    // Counts first and then does the normal work, so a counted display behaves like any other.
    void UpdateDisplay(bool reposition) override
    {
        ++updates;
        CDisplay::UpdateDisplay(reposition);
    }
};

// The modes and freeze that every display reads, installed for one test.
class WiredDisplays : public ::testing::Test {
protected:
    // A derived fixture with its own SetUp must call this one before it creates displays, and its
    // own TearDown must likewise end here.
    void SetUp() override
    {
        qtTestApp();
        CDisplay::m_modevariables = &modes;
        CDisplay::m_systemvariables = &freeze;
    }
    void TearDown() override
    {
        // The pointers are static and would otherwise still refer to members of a fixture that is
        // gone when the next test starts.
        CDisplay::m_modevariables = nullptr;
        CDisplay::m_systemvariables = nullptr;
        CDisplay::SetOverlay(nullptr);
    }

    Modes modes;
    Freeze freeze;
};

} // namespace display_test
