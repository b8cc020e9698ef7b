#pragma once

#include <cstdint>

// The frame set-up record of cine blocks and data blocks. Take it from the
// target's SetupFrames(), set what is needed through the chained setters;
// it applies itself to the target (target->SetupFrames(record)) when it is
// destroyed, normally at the end of the statement that made it.
template <typename Target>
class BlockSetup {
public:
    explicit BlockSetup(Target* target) : m_target(target) {}
    ~BlockSetup()
    {
        if (m_target)
            m_target->SetupFrames(*this);
    }
    BlockSetup(const BlockSetup&) = delete;
    BlockSetup& operator=(const BlockSetup&) = delete;

    BlockSetup& SetLines(uint32_t lines) { return set(m_lines, lines); }
    BlockSetup& SetLineSize(uint32_t lineSize) { return set(m_lineSize, lineSize); }
    BlockSetup& SetFramesPerSequence(uint32_t frames) { return set(m_framesPerSequence, frames); }
    BlockSetup& SetFramePeriod(uint64_t period) { return set(m_framePeriod, period); }
    BlockSetup& SetExtraA(uint32_t value) { return set(m_extraA, value); }
    BlockSetup& SetExtraB(uint32_t value) { return set(m_extraB, value); }
    BlockSetup& SetLastFrameId(int32_t id) { return set(m_lastFrameId, id); }
    BlockSetup& SetFrameCount(uint32_t count) { return set(m_frameCount, count); }
    BlockSetup& SetGroup(uint32_t group) { return set(m_group, group); }

    Target* GetTarget() const { return m_target; }
    uint32_t GetLines() const { return m_lines; }
    uint32_t GetLineSize() const { return m_lineSize; }
    uint32_t GetFramesPerSequence() const { return m_framesPerSequence; }
    uint64_t GetFramePeriod() const { return m_framePeriod; }
    uint32_t GetExtraA() const { return m_extraA; }
    uint32_t GetExtraB() const { return m_extraB; }
    int32_t GetLastFrameId() const { return m_lastFrameId; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    uint32_t GetGroup() const { return m_group; }

private:
    template <typename T>
    BlockSetup& set(T& field, T value)
    {
        field = value;
        return *this;
    }

    Target* m_target;
    uint32_t m_lines = 0;
    uint32_t m_lineSize = 0;
    uint32_t m_framesPerSequence = 1;
    uint64_t m_framePeriod = 0;
    uint32_t m_extraA = 0;
    uint32_t m_extraB = 0;
    int32_t m_lastFrameId = 0;
    uint32_t m_frameCount = UINT32_MAX;
    uint32_t m_group = 0;
};
