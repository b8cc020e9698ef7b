#pragma once

#include "commonui/LiveStatusItem.h"
#include "platform/CString.h"
#include "platform/OaLinkRecords.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The opto-acoustic laser status, one icon per status text: of the laser
// controller's messages only the status report (OA_STATUS_STATE_TEXT) is shown.
class CStatusOA : public LiveStatusItem<CStatusOA> {
public:
    static std::unique_ptr<IStatusItem> createInstance();
    ~CStatusOA() override { retire(); }

    static void setState(oaStatusMsg kind, const CString& text);
    static oaStatusMsg getState();

protected:
    void updateVisibleState() override;
    bool isVisible() const override { return m_shown; }
    int drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const override;

private:
    CStatusOA() = default;
    static CString getMessage();
    std::wstring getPath() const;

    std::atomic<oaStatusMsg> m_kind{oaStatusMsg(0)};
    // The text is set by the controller's thread and read by the drawing.
    mutable std::mutex m_textLock;
    CString m_text;
    std::atomic<bool> m_shown{false};
};
