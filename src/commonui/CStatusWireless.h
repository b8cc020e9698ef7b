#pragma once

#include "commonui/LiveStatusItem.h"

#include <memory>
#include <string>

// The wireless adapter: present, connected and its signal in percent.
class CStatusWireless : public LiveStatusItem<CStatusWireless> {
public:
    static std::unique_ptr<IStatusItem> createInstance();
    // Ends the network service as well.
    ~CStatusWireless() override;

    // Each stores its value and asks for a redraw only when it changes.
    static void setAvailable(bool available);
    static void setConnected(bool connected);
    static void setStrength(int strength);
    static bool isAvailable();
    static bool isConnected();
    // Reads the signal again through the network service.
    static void update();

    // Fills the network and wireless items from the network service.
    void login() override;

protected:
    void updateVisibleState() override;
    bool isVisible() const override { return m_shown && m_available; }
    int drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const override;

private:
    CStatusWireless() = default;
    std::wstring getPath() const;
    template <typename T>
    static void store(std::atomic<T> CStatusWireless::*field, T value);

    std::atomic<bool> m_available{false};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_shown{false};
    std::atomic<int> m_strength{-1};
};
