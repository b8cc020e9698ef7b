/*
 * Draws the wizard's frame: a previous and a next button with a step counter in the gap between
 * them. The page does not know the steps itself. A press goes through StepNext to the subscriber
 * of m_stepSignal, which makes the step and supplies both captions, while SetStep stores the two
 * numbers that Draw paints.
 */
#include "console/TouchPanelQTovix.h"

#include "commonui/LocalizedText.h"
#include "console/ConsoleFactory.h"
#include "console/TouchButton.h"
#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GuiMessages.h"
#include "widgets/CRoundButton2.h"

namespace {

constexpr int kWizardFramePanelType = 12;
constexpr int kWizardPreviousStyle = 11;
constexpr int kWizardNextStyle = 12;
constexpr UINT kWizardCounterFormat = DT_WORDBREAK | DT_CENTER;

const TouchPanelRegistration g_wizardFrameRegistration(kWizardFramePanelType, &MakeTouchPage<CTouchPanelQTovix>);

} // namespace

CTouchPanelQTovix::CTouchPanelQTovix() = default;

CTouchPanelQTovix::~CTouchPanelQTovix()
{
    m_stepSignal.disconnectAll();
}

void CTouchPanelQTovix::serialize(CWnd* parent, const kvzXMLNode& element)
{
    CTouchPanel::serialize(parent, element);
    const int width = m_windowRect.Width();
    const int height = m_windowRect.Height();
    const int half = width / 2;
    // Half the gap is taken from each side of the middle: with a width of 400 and a gap of 40 the
    // buttons span 0 to 180 and 220 to 400. Draw puts the counter into the space left free.
    m_previousButton = addButton(kPreviousId, "touchscreen.panel.qtovix.previousbtn",
                                 CRect(0, 0, half - kButtonGap / 2, height), kWizardPreviousStyle);
    m_nextButton = addButton(kNextId, "touchscreen.panel.qtovix.nextbtn",
                             CRect(half + kButtonGap / 2, 0, width, height), kWizardNextStyle);
}

CTouchButton* CTouchPanelQTovix::addButton(UINT id, const char* captionKey, const CRect& rect, int style)
{
    ButtonPtr button(new CTouchButton);
    button->Create(GetStr(captionKey).str().c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, this, id);
    button->SetStyle(style);
    button->SetType(CRoundButton2::ButtonType(kPushButton));
    button->SetVisible(1);
    // The pointer is taken before the move empties button. m_buttons owns the object, so the
    // returned pointer is good just as long as the entry stays there.
    CTouchButton* made = button.get();
    m_buttons.push_back(std::move(button));
    return made;
}

void CTouchPanelQTovix::SetStep(std::int32_t lower, std::int32_t upper)
{
    // The numbers are merely stored here and appear with the next Draw.
    m_stepLower = lower;
    m_stepUpper = upper;
}

std::int32_t CTouchPanelQTovix::StepNext(bool next)
{
    CString previousCaption;
    CString nextCaption;
    // The subscriber writes the captions through the pointers. One it leaves untouched stays empty
    // and blanks its button.
    const std::int32_t result = m_stepSignal(next ? 1 : 0, &previousCaption, &nextCaption);
    if (m_previousButton)
        m_previousButton->SetWindowText(previousCaption.str());
    if (m_nextButton)
        m_nextButton->SetWindowText(nextCaption.str());
    return result;
}

LRESULT CTouchPanelQTovix::OnCommand(WPARAM, LPARAM lParam)
{
    // Every command is a step; the buttons send no actions of their own.
    const auto sender = reinterpret_cast<HWND>(lParam);
    const HWND nextWindow = m_nextButton ? m_nextButton->GetSafeHwnd() : nullptr;
    // A command from any sender but the next button counts as a step back, and the signal's result
    // becomes the command's result.
    return StepNext(sender == nextWindow);
}

void CTouchPanelQTovix::Draw(CDC* dc)
{
    if (!dc)
        return;
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF previousColour = dc->SetTextColor(CRoundButton2::TextColor(m_info.bkColor));
    const int cx = m_windowRect.Width() / 2;
    const int cy = m_windowRect.Height() / 2;
    const int halfGap = kButtonGap / 2;
    CRect measured(cx, cy, cx + kButtonGap, cy + kButtonGap);
    // Measures without painting: DT_CALCRECT adjusts the rectangle to the text, and its height
    // sets the rows below.
    dc->DrawText(L"--", &measured, DT_CALCRECT | kWizardCounterFormat);
    const int h = measured.Height();
    dc->DrawText(L"--", CRect(cx - halfGap, cy - h / 2, cx + halfGap, cy - h / 2 + h), kWizardCounterFormat);
    // With a text height of 16 and the middle at 100, the dashes take 92 to 108, the upper number
    // 79 to 95 and the lower one 105 to 121.
    dc->DrawText(platform::wformat(L"%d", m_stepUpper), CRect(cx - halfGap, cy - h - 5, cx + halfGap, cy - 5),
                 kWizardCounterFormat);
    dc->DrawText(platform::wformat(L"%d", m_stepLower), CRect(cx - halfGap, cy + 5, cx + halfGap, cy + 5 + h),
                 kWizardCounterFormat);
    // The device context belongs to the caller, so its text colour and background mode are put
    // back.
    dc->SetTextColor(previousColour);
    dc->SetBkMode(previousMode);
}
