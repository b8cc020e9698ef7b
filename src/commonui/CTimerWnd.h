#pragma once

#include "platform/gui/CWnd.h"

class CToolTipProvider;

// The message-only window that carries a tooltip provider's hide timer.
class CTimerWnd : public CWnd {
public:
    CTimerWnd() = default;
    ~CTimerWnd() override { DestroyWindow(); }

    CToolTipProvider* m_provider = nullptr;

protected:
    void OnTimer(std::uintptr_t id) override;
};
