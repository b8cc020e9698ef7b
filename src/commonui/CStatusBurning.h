#pragma once

#include "commonui/LiveStatusItem.h"

#include <memory>
#include <string>

// Shown while a disc is being burned.
class CStatusBurning : public LiveStatusItem<CStatusBurning> {
public:
    static std::unique_ptr<IStatusItem> createInstance();
    ~CStatusBurning() override { retire(); }

    // Asks for a redraw also when the state does not change.
    static void setState(bool burning);
    static bool getState();
    static bool isBurning() { return getState(); }

protected:
    void updateVisibleState() override;
    bool isVisible() const override { return m_shown && m_burning; }
    int drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const override;

private:
    CStatusBurning() = default;
    std::wstring getPath() const;

    std::atomic<bool> m_burning{false};
    std::atomic<bool> m_shown{false};
};
