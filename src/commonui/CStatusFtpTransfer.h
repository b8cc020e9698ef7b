#pragma once

#include "commonui/LiveStatusItem.h"

#include <memory>
#include <string>

// Shown while an FTP transfer runs.
class CStatusFtpTransfer : public LiveStatusItem<CStatusFtpTransfer> {
public:
    static std::unique_ptr<IStatusItem> createInstance();
    ~CStatusFtpTransfer() override { retire(); }

    static void setState(bool transferring);
    static bool getState();
    static bool isTransferring() { return getState(); }

protected:
    void updateVisibleState() override;
    bool isVisible() const override;
    int drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const override;

private:
    CStatusFtpTransfer() = default;
    std::wstring getPath() const;

    std::atomic<bool> m_transferring{false};
    std::atomic<bool> m_shown{false};
};
