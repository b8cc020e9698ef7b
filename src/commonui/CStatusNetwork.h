#pragma once

#include "commonui/LiveStatusItem.h"

#include <memory>
#include <string>

// The wired network connection.
class CStatusNetwork : public LiveStatusItem<CStatusNetwork> {
public:
    static std::unique_ptr<IStatusItem> createInstance();
    ~CStatusNetwork() override { retire(); }

    // Stores without comparing and always asks for a redraw.
    static void setState(bool connected);
    static bool getState();
    static bool isConnected() { return getState(); }

protected:
    void updateVisibleState() override;
    bool isVisible() const override { return m_shown; }
    int drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const override;

private:
    CStatusNetwork() = default;
    std::wstring getPath() const;

    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_shown{false};
};
