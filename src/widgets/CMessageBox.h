#pragma once

#include "platform/CString.h"
#include "platform/gui/BackBufferPopup.h"
#include "platform/gui/CWnd.h"

#include <cstdint>
#include <memory>

class QImage;

// The waiting window of CMessageBoxThread: hidden for m_delay, then shown
// top-most with its text and a bar whose gradient moves every 100 ms. It
// belongs to the thread that creates it, which times and paints it; the
// picture shows through a popup of the GUI thread (see BackBufferPopup).
class CMessageBox : public CWnd {
public:
    static constexpr std::uintptr_t kShowTimer = 1;
    static constexpr std::uintptr_t kBarTimer = 2;
    static constexpr unsigned kBarPeriod = 100;

    CMessageBox();
    ~CMessageBox() override;

    // On the owning thread: the window at rect (screen coordinates), hidden,
    // with that window text; its show timer starts.
    BOOL Create(const std::wstring& title, const CRect& rect);
    BOOL DestroyWindow() override;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const { return m_visible; }

    CString m_text;
    unsigned m_delay = 1000;
    std::uintptr_t m_timerId = 0;
    int m_barOffset = 0;
    int m_showStatusBar = 1;

protected:
    void OnTimer(std::uintptr_t id) override;
    void OnPaint() override;

private:
    QImage paintPicture() const;

    CRect m_rect;
    bool m_visible = false;
    std::unique_ptr<platform::gui::BackBufferPopup> m_popup;
};
