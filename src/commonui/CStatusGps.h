#pragma once

#include "commonui/LiveStatusItem.h"

#include <memory>
#include <string>

// Shown while needle or probe tracking runs; it has no setting.
class CStatusGps : public LiveStatusItem<CStatusGps> {
public:
    static std::unique_ptr<IStatusItem> createInstance();
    ~CStatusGps() override { retire(); }

    static void setState(bool tracking);

protected:
    void updateVisibleState() override {}
    bool isVisible() const override { return m_tracking; }
    int drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const override;

private:
    CStatusGps() = default;
    std::wstring getPath() const;

    std::atomic<bool> m_tracking{false};
};
