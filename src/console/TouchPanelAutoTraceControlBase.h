#pragma once

#include "Measurements/eMmtType.h"
#include "console/TouchPanel.h"

#include <string>
#include <vector>

class CAutoTraceMeasurementActionControl;
class CMeasurement;

// The base of the pages that steer the automatic tracing of a tool: which
// numbered auto-trace tool is current, the contour and axes tuning of the
// active trace, deleting the last result, zooming the B-image page and
// loading test data. Every change goes to the auto-trace controller; the
// page only mirrors the controller's state in its buttons' captions.
class CTouchPanelAutoTraceControlBase : public CTouchPanel {
public:
    static constexpr int kAxesTuneStep = 5;
    static constexpr int kAxesTuneLimit = 255;

    CTouchPanelAutoTraceControlBase();
    ~CTouchPanelAutoTraceControlBase() override;

    void Show(int show, bool force, CBitmap* background, bool notify) override;
    void KnobChangeEvent(int knob, int up) override;
    void KnobPushEvent(int knob) override;

    virtual void OnAutoTraceMeasurement(CMeasurement* measurement);
    virtual void OnImageData(unsigned char*) {}
    virtual void DisconnectSignals() = 0;
    virtual void ConnectSignals() = 0;
    virtual bool IsAutoTraceSupported() = 0;
    virtual void ParameterChange(CTouchButton* button, int up);
    virtual void ZoomImage(bool zoomIn);

    void UpdateIndexCaption(CTouchButton& button) const;
    void UpdateContourCaption(CTouchButton& button) const;
    void UpdateCaptions() const;
    // The load button's caption after test data was loaded.
    void UpdateLoadTestCaption(CTouchButton& button) const;

    // Every file (no folder) of the folder, as full paths in name order;
    // how many were found.
    static int ListFolderFiles(const std::wstring& folder, std::vector<std::wstring>& files);

    int GetCurrentIndex() const { return m_currentIndex; }
    int GetFineTuneIndex() const { return m_fineTuneIndex; }
    int GetAxesTune() const { return m_axesTune; }
    const std::vector<std::wstring>& GetTestFiles() const { return m_testFiles; }

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    CTouchButton* buttonNamed(const wchar_t* name) const;

    CAutoTraceMeasurementActionControl* m_control = nullptr;
    int m_currentIndex = 0;
    int m_fineTuneIndex = 0;
    int m_axesTune = 0;
    std::wstring m_captionPrefix;
    eMmtType m_toolType = eMmtType(0);
    std::vector<std::wstring> m_testFiles;

private:
    // Hides from and shows to, both checked or unchecked to match.
    static void swapPair(CTouchButton& from, CTouchButton& to);
};
