#pragma once

#include "dravel/commonconsole.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class CTouchSerialDriver;
class CTovixSerialDriver;

// The techboard console (type 2): keys, encoders and sliders on the serial
// techboard, the touch screen on the LCD touch board.
class wqzconsole : public commonconsole {
public:
    static constexpr int kEncoderCount = 11;
    static constexpr int kTouchBoardType = 187;

    wqzconsole();
    ~wqzconsole() override;

    bool connect() override;
    bool isConnected() override;
    bool disconnect() override;
    void setFirmwarePath(const std::string& path) override;
    void initLEDs() override;
    bool setAllLEDs(int pattern) override;
    bool setBacklight(int mode) override;
    bool setLEDByName(std::string name, int value) override;
    void getTgc(unsigned char* out) override;
    int pollLoop() override;

private:
    // The techboard report's slider block and key list.
    void Sliders(const unsigned char* report);

    std::array<std::atomic<std::uint8_t>, 8> m_tgcValues{};
    std::unique_ptr<CTovixSerialDriver> m_techboard;
    CTouchSerialDriver* m_touchBoard = nullptr;
    std::uint8_t m_lastSliderCounter = 0xFF;
};
