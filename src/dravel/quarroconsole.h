#pragma once

#include "dravel/commonconsole.h"

class CTouchSerialDriver;

// The Quarro console (type 3): keys, encoders and the touch screen on the
// LCD touch board.
class quarroconsole : public commonconsole {
public:
    static constexpr int kBoardType = 203;
    static constexpr int kEncoderCount = 5;
    // Passes without news after which a held key repeats on every pass.
    static constexpr int kRepeatPasses = 15;

    quarroconsole();
    ~quarroconsole() override;

    bool connect() override;
    bool isConnected() override;
    bool disconnect() override;
    void initLEDs() override;
    bool setAllLEDs(int pattern) override;
    bool setBacklight(int mode) override;
    bool setLEDByIndex(int index, int value) override;
    int pollLoop() override;

private:
    CTouchSerialDriver* m_touchBoard;
};
