/*
 * Turns presses, knob turns and wheel movement into calls on the shared auto-trace controller and
 * writes the controller's indices back into the button captions. Wheel movement is recast as a
 * knob turn, and a knob turn reaches ParameterChange with the button it belongs to, while presses
 * arrive in OnCommand. A derived page supplies the support check and the signal connections; Show
 * asks the first before it shows anything and makes the second only once the page is shown.
 */
#include "console/TouchPanelAutoTraceControlBase.h"

#include "Measurements/CAutoTraceMeasurementActionControl.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementActionControl.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "console/TouchPageKnob.h"
#include "console/TouchPanelAutoTraceMmtBImg.h"
#include "platform/WideFormat.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr int kControlBImagePanelType = 25;
constexpr const wchar_t* kCineFrameSlow = L"btnCineFrameSlow";
constexpr const wchar_t* kAutoTraceZoom = L"btnAutoTraceZoom";

// Gives null when there is no overlay, no panel of this type or a panel of another class, so
// callers must test the result.
CTouchPanelAutoTraceMmtBImg* controlBImagePage()
{
    CTouchOverlay* overlay = CTouchOverlay::peekInstance();
    return overlay ? dynamic_cast<CTouchPanelAutoTraceMmtBImg*>(overlay->FindPanel(kControlBImagePanelType, nullptr))
                   : nullptr;
}

} // namespace

CTouchPanelAutoTraceControlBase::CTouchPanelAutoTraceControlBase()
    : m_control(CMeasurementActionControlFactory::getAutoTraceCtrl())
{
    if (m_control)
        m_control->reset();
}

CTouchPanelAutoTraceControlBase::~CTouchPanelAutoTraceControlBase()
{
    // The kept pointer is compared with the factory's current controller before it is used, so a
    // controller that was replaced or dropped during the page's life is not touched.
    if (m_control && m_control == CMeasurementActionControlFactory::getAutoTraceCtrl())
        m_control->disconnect();
}

CTouchButton* CTouchPanelAutoTraceControlBase::buttonNamed(const wchar_t* name) const
{
    for (const ButtonPtr& button : m_buttons)
        if (button->GetName() == name)
            return button.get();
    return nullptr;
}

void CTouchPanelAutoTraceControlBase::Show(int show, bool force, CBitmap* background, bool notify)
{
    // A request to show an unsupported page becomes a hide, and the base class gets plain 0 or 1
    // whatever value the caller passed.
    const int shown = show && IsAutoTraceSupported() ? 1 : 0;
    CTouchPanel::Show(shown, force, background, notify);
    if (!shown || !m_control)
        return;
    ConnectSignals();
    for (const ButtonPtr& button : m_buttons) {
        if (button->GetName() == L"btnAutoTraceActiveIndex")
            UpdateIndexCaption(*button);
        else if (button->GetName() == L"btnLoadTestData")
            button->SetVisible(m_control->isSupportAutoFollicleDemo() ? 1 : 0);
        else if (button->GetName() == L"btnAutoTraceFineTune")
            UpdateContourCaption(*button);
    }
}

void CTouchPanelAutoTraceControlBase::UpdateIndexCaption(CTouchButton& button) const
{
    const int index = m_control ? m_control->getCurrMmtInd() : -1;
    // The controller counts from zero and the caption from one: with the prefix "F", index 2 reads
    // F3. A negative index or a missing controller blanks the button.
    button.SetWindowText(index >= 0 ? platform::wformat(L"%s%d", m_captionPrefix.c_str(), index + 1) : std::wstring());
}

void CTouchPanelAutoTraceControlBase::UpdateContourCaption(CTouchButton& button) const
{
    if (!m_control) {
        button.SetWindowText(std::wstring());
        return;
    }
    const int index = m_control->getCurrFineTuneInd();
    const int maximum = m_control->getFineTuneMax();
    // Index 2 with a maximum of 5 reads 3/5. Without a chosen contour, or with nothing to choose
    // from, the caption is 0/0 rather than blank.
    button.SetWindowText(index < 0 || maximum <= 0 ? std::wstring(L"Contour\n 0/0")
                                                   : platform::wformat(L"Contour\n %d/%d", index + 1, maximum));
}

void CTouchPanelAutoTraceControlBase::UpdateLoadTestCaption(CTouchButton& button) const
{
    const CTouchPanelAutoTraceMmtBImg* page = controlBImagePage();
    if (!page)
        return;
    // This index is the copy taken by the last OnAutoTraceMeasurement call, not a fresh reading
    // from the controller.
    if (m_currentIndex < 0) {
        button.SetWindowText(std::wstring());
        return;
    }
    const AutoTraceTestData& data = page->GetTestData();
    button.SetWindowText(platform::wformat(L"Load test\n %d/%d", data.GetCurrentFrame() + 1, data.GetFrameCount()));
}

void CTouchPanelAutoTraceControlBase::UpdateCaptions() const
{
    for (const ButtonPtr& button : m_buttons) {
        if (button->GetName() == L"btnAutoTraceActiveIndex")
            UpdateIndexCaption(*button);
        else if (button->GetName() == L"btnAutoTraceFineTune")
            UpdateContourCaption(*button);
    }
}

void CTouchPanelAutoTraceControlBase::OnAutoTraceMeasurement(CMeasurement* measurement)
{
    // A tool that is already destroyed, or one of a kind without follicle tracing, must not change
    // the index or the captions.
    if (!m_control || !measurement || measurement->IsDestroyed() ||
        !measurement->getDescriptor().supportsAutoFollicleTrace())
        return;
    m_currentIndex = m_control->getCurrMmtInd();
    UpdateCaptions();
}

void CTouchPanelAutoTraceControlBase::swapPair(CTouchButton& from, CTouchButton& to)
{
    from.SetCheck(false);
    from.SetVisible(0);
    to.SetCheck(true);
    to.SetVisible(1);
    // The repaints come last, when both buttons have their new check and visibility, so what they
    // draw is the finished swap.
    from.UpdateWindow();
    to.UpdateWindow();
}

LRESULT CTouchPanelAutoTraceControlBase::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    CTouchButton* button = lParam ? buttonOf(reinterpret_cast<HWND>(lParam)) : nullptr;
    if (!m_control || !button)
        return result;
    const CString& name = button->GetName();
    if (name == L"btnDeleteLastMeasurement") {
        m_control->reverseFindNextAvailableIndex();
        UpdateCaptions();
    } else if (wParam == 0 && (name == kCineFrameSlow || name == kAutoTraceZoom)) {
        CTouchButton* cine = buttonNamed(kCineFrameSlow);
        CTouchButton* zoom = buttonNamed(kAutoTraceZoom);
        if (!cine || !zoom)
            return 0;
        // The pressed button is the one that goes; its partner appears checked in its place.
        if (button == cine)
            swapPair(*cine, *zoom);
        else
            swapPair(*zoom, *cine);
    }
    return result;
}

void CTouchPanelAutoTraceControlBase::KnobChangeEvent(int knob, int up)
{
    CTouchPanel::KnobChangeEvent(knob, up);
    // The base class hears of every turn, but a page without a window or out of sight must not
    // alter the trace.
    if (!GetSafeHwnd() || !IsWindowVisible())
        return;
    if (CTouchButton* button = touchknob::TurnedButton(m_buttons, knob))
        ParameterChange(button, up);
}

void CTouchPanelAutoTraceControlBase::KnobPushEvent(int knob)
{
    CTouchPanel::KnobPushEvent(knob);
    if (!GetSafeHwnd() || !IsWindowVisible())
        return;
    CTouchButton* cine = buttonNamed(kCineFrameSlow);
    CTouchButton* zoom = buttonNamed(kAutoTraceZoom);
    // A button's radio group doubles as its knob number. The push swaps the pair only when both
    // buttons sit on the pushed knob.
    if (!cine || !zoom || cine->GetRadioGroup() != knob || zoom->GetRadioGroup() != knob)
        return;
    // Any state other than a visible and checked slow-cine button, even one with neither button
    // checked, ends with slow cine shown, so the pair cannot get stuck.
    if (cine->IsWindowVisible() && cine->GetCheck())
        swapPair(*cine, *zoom);
    else
        swapPair(*zoom, *cine);
}

BOOL CTouchPanelAutoTraceControlBase::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // The wheel acts on the knob of the button under the pointer, and so passes the same
    // visibility check as a real turn. A delta of zero or less counts as down.
    if (CTouchButton* button = touchknob::ButtonAt(m_buttons, point))
        KnobChangeEvent(button->GetRadioGroup(), delta > 0 ? 1 : 0);
    return ITouchWnd::OnMouseWheel(flags, delta, point);
}

void CTouchPanelAutoTraceControlBase::ParameterChange(CTouchButton* button, int up)
{
    if (!button || !m_control)
        return;
    kvzLogger::kvzLogHelper("src/console/TouchPanelAutoTraceControlBase", "CTouchPanelAutoTraceControlBase::ParameterChange",
                            __LINE__, kvzLogger::LOG_DEBUG, 0)(L"ParameterChange button[%s], increment[%d]",
                                                                button->GetName().str().c_str(), up);
    const CString& name = button->GetName();
    if (name == L"btnAutoTraceActiveIndex") {
        // The sum is not limited here. The captions are read back from the controller instead of
        // being worked out from it, so they show the index the controller holds after the call.
        m_control->setCurrMmtInd(m_control->getCurrMmtInd() + (up ? 1 : -1), true, false);
        UpdateCaptions();
    } else if (name == kAutoTraceZoom) {
        ZoomImage(up != 0);
    } else if (name == L"btnAutoTraceFineTune") {
        const int maximum = m_control->getFineTuneMax();
        // The contour index wraps at both ends. With a maximum of 5, a step up from 4 gives 5 and
        // becomes 0, and a step down from 0 gives -1 and becomes 4. With no contour chosen, at -1,
        // a step up picks contour 0.
        int index = m_control->getCurrFineTuneInd() + (up ? 1 : -1);
        if (up && index >= maximum)
            index = 0;
        else if (!up && index < 0)
            index = maximum - 1;
        m_fineTuneIndex = index;
        m_control->UpdateActiveAutoTrace(m_toolType, CAutoTraceMeasurementActionControl::eFineTune, index);
        UpdateContourCaption(*button);
    } else if (name == L"btnAutoIVFAxesTune") {
        // Unlike the contour index this stops at its limits: from 255 a step up stays at 255,
        // which is 51 steps of 5 from zero. The controller is sent the running total, not the
        // single step.
        m_axesTune = std::clamp(m_axesTune + (up ? kAxesTuneStep : -kAxesTuneStep), -kAxesTuneLimit, kAxesTuneLimit);
        m_control->UpdateActiveAutoTrace(m_toolType, CAutoTraceMeasurementActionControl::eDistanceTune, m_axesTune);
    }
}

void CTouchPanelAutoTraceControlBase::ZoomImage(bool zoomIn)
{
    CTouchPanelAutoTraceMmtBImg* page = controlBImagePage();
    if (!page)
        return;
    if (zoomIn)
        page->ZoomIn();
    else
        page->ZoomOut();
}

int CTouchPanelAutoTraceControlBase::ListFolderFiles(const std::wstring& folder, std::vector<std::wstring>& files)
{
    files.clear();
    std::error_code error;
    // With the error code given, a missing or unreadable folder raises no exception here. The list
    // was emptied first, so the caller then sees no files and a count of 0.
    std::filesystem::directory_iterator entries(std::filesystem::path(folder), error);
    if (error)
        return 0;
    for (const auto& entry : entries) {
        std::error_code kind;
        // An entry whose kind cannot be read is left out like a folder, so one bad entry does not
        // end the listing.
        if (!entry.is_directory(kind) && !kind)
            files.push_back(entry.path().wstring());
    }
    // The native listing has no order of its own here; name order is the
    // order the operator sees in the folder.
    std::sort(files.begin(), files.end());
    return static_cast<int>(files.size());
}
