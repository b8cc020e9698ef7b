#pragma once

#include "commonui/LiveStatusItem.h"
#include "commonui/Repeater.h"

#include <memory>
#include <string>

// Shown while a cine is recorded; it may blink once a second.
class CStatusRecording : public LiveStatusItem<CStatusRecording> {
public:
    static std::unique_ptr<IStatusItem> createInstance();
    ~CStatusRecording() override;

    // Turning recording off also ends the blinking.
    static void setState(bool recording);
    // Only while recording.
    static void setBlink(bool blink);
    static void Blink();
    static bool getState();
    static bool isRecording() { return getState(); }
    static bool isBlinking();

protected:
    void updateVisibleState() override;
    bool isVisible() const override { return m_shown && m_recording; }
    int drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const override;

private:
    CStatusRecording() = default;
    std::wstring getPath() const;

    std::atomic<bool> m_recording{false};
    Repeater m_blinkTimer;
    std::atomic<bool> m_blinking{false};
    std::atomic<bool> m_blinkPhase{false};
    std::atomic<bool> m_shown{false};
};
