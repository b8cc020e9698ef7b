#pragma once

#include "console/TouchPanel.h"

#include <array>
#include <memory>

namespace Gdiplus {
class Bitmap;
}

// The breast-scanner page: a dial with the wand on it, turned to the motor's
// position, the target the user chose marked on the dial, and whether the
// motor has been homed. A tap near one of five dial positions sends the
// motor there.
class CTouchPanelDize : public CTouchPanel {
public:
    // A dial position: the code that names its marked dial and the motor's
    // target in degrees.
    struct Target {
        int code;
        int degrees;
    };
    // Motor steps of one turn of the wand.
    static constexpr int kStepsPerTurn = 8000;

    CTouchPanelDize();
    ~CTouchPanelDize() override;

    void Draw(CDC* dc) override;

    int GetIntendedPos() const { return m_intendedPos; }
    // The dial position a tap at that client point chooses; false for none.
    static bool TargetAt(int x, int y, Target& target);
    // The wand's angle, clockwise in degrees, at that motor position.
    static float WandAngle(int motorPosition);

protected:
    void GetVariables() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    const Gdiplus::Bitmap* dialFor(int code) const;

    std::unique_ptr<Gdiplus::Bitmap> m_wandImage;
    std::unique_ptr<Gdiplus::Bitmap> m_dialImage;
    // The dial with target 1, 2, 3, 6 or 9 marked.
    std::array<std::unique_ptr<Gdiplus::Bitmap>, 5> m_dialImages;
    int m_intendedPos = 0;
};
