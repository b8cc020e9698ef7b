#pragma once

#include "SequencerRig.h"

#include "TestData.h"
#include "seqbuild/SequencerB.h"
#include "sysutil/MemoryBlock.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace seqbuild_test {

inline std::filesystem::path bModeFixtures()
{
    return kvztest::dataFolder() / "seqbuild";
}

// A B-mode sequencer over the B-mode fixture variables: a 128-element
// linear probe imaged 40 mm deep at 40 MHz sampling, one focus at 20 mm.
template <typename Seq = SequencerB>
class BModeRigOf : public SequencerRigOf<Seq> {
protected:
    void bindVariables() override
    {
        this->store.Load("imaging.lst.xml", bModeFixtures());
        std::ifstream file(bModeFixtures() / "sequencer.xml");
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        this->settings.store("sequencer.xml", text.c_str());
        ASSERT_TRUE(this->vars.Load(SEQ_IMAGING, this->store.Sources()));
        this->seq.SetVariables(&this->vars);
    }

    void setInt(const char* name, int value) { ASSERT_TRUE(this->vars.setVarValue(name, value)) << name; }
    void setText(const char* name, const std::wstring& text)
    {
        ASSERT_TRUE(this->store.store.SetText(name, text)) << name;
    }
    // Rectangles are written top, bottom, left, right.
    void setRect(int top, int bottom, int left, int right)
    {
        std::wostringstream text;
        text << L"[R] " << top << L", " << bottom << L", " << left << L", " << right;
        setText("B Image Rect", text.str());
    }
    // Reads the variables into the sequencer, the mask cleared first.
    int read()
    {
        this->seq.m_updateMask = 0;
        EXPECT_TRUE(this->seq.GetVariables(false));
        return this->seq.m_updateMask;
    }

    void createB(size_t memorySize = 0x800000)
    {
        ASSERT_TRUE(this->cine.create(std::max<size_t>(0x1000000, memorySize),
                                      this->driver ? this->driver->getWinDriverHandle() : nullptr,
                                      this->driver ? static_cast<uint32_t>(this->driver->getCardHandle()) : 0));
        ASSERT_NE(memory.Alloc(memorySize, 0), nullptr);
        ASSERT_TRUE(this->seq.Create(&this->cine, &memory, &this->probe));
    }

    // The private memory the cine blocks keep their frames in.
    MemoryBlock memory;
};

using BModeRig = BModeRigOf<>;

} // namespace seqbuild_test
