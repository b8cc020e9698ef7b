#pragma once

#include "commonui/LiveStatusItem.h"
#include "commonui/Repeater.h"

#include <cstdint>
#include <memory>
#include <string>

// Image streaming: one icon for the stream, a second for research streaming.
class CStatusStreaming : public LiveStatusItem<CStatusStreaming> {
public:
    // 2 and 3 are shown alike, with the disk icon, blinking.
    enum StreamingStatus : std::int32_t { eNotStreaming = 0, eStreaming = 1, eStreamingDisk = 2, eStreamingDisk2 = 3 };

    static std::unique_ptr<IStatusItem> createInstance();
    ~CStatusStreaming() override;

    static void setState(StreamingStatus state);
    static void setNestavorStreamingState(bool streaming);
    static StreamingStatus getState();
    static bool isStreaming() { return getState() != eNotStreaming; }

protected:
    void updateVisibleState() override;
    bool isVisible() const override;
    int drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const override;

private:
    CStatusStreaming() = default;
    std::wstring getPath() const;
    void setBlinkState();
    static void doBlink();
    bool diskState() const { return m_state == eStreamingDisk || m_state == eStreamingDisk2; }

    std::atomic<StreamingStatus> m_state{eNotStreaming};
    std::atomic<bool> m_researchStreaming{false};
    std::atomic<bool> m_shown{false};
    Repeater m_blinkTimer;
    std::atomic<bool> m_blinkPhase{false};
};
