#pragma once

#include "actions/cSigSlot.h"
#include "console/TouchPanel.h"

#include <cstdint>

class CTouchButton;

// The navigation strip of the quick-start wizard: "previous" on the left
// half, "next" on the right half, and between them the step counter drawn
// as a small vertical fraction. The frame knows no steps: each press is one
// emission of the step signal, whose handler (the host) decides what the
// step does, returns the result and fills the captions the two buttons show
// next.
class CTouchPanelQTovix : public CTouchPanel {
public:
    // (next flag, previous button's caption, next button's caption).
    using StepSignal = cSignal<std::int32_t, std::int32_t, CString*, CString*>;

    // The gap between the two buttons, which holds the counter.
    static constexpr int kButtonGap = 20;
    static constexpr UINT kPreviousId = 0;
    static constexpr UINT kNextId = 1;

    CTouchPanelQTovix();
    ~CTouchPanelQTovix() override;

    void serialize(CWnd* parent, const kvzXMLNode& element) override;
    void Draw(CDC* dc) override;

    // lower is drawn below the dash, upper above it; shown from the next paint.
    void SetStep(std::int32_t lower, std::int32_t upper);
    // One wizard step: the emission's result. Before the buttons exist the
    // signal is still emitted, and its captions go nowhere.
    std::int32_t StepNext(bool next);

    StepSignal& GetStepSignal() { return m_stepSignal; }
    CTouchButton* GetPreviousButton() const { return m_previousButton; }
    CTouchButton* GetNextButton() const { return m_nextButton; }

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CTouchButton* addButton(UINT id, const char* captionKey, const CRect& rect, int style);

    StepSignal m_stepSignal{0};
    CTouchButton* m_nextButton = nullptr;
    CTouchButton* m_previousButton = nullptr;
    std::int32_t m_stepLower = 0;
    std::int32_t m_stepUpper = 0;
};
