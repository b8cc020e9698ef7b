#pragma once

#include "actions/cSigSlot.h"
#include "console/TouchPanelAutoTraceControlBase.h"

class CPackage;

// The control page of the automatic follicle measurement: the follicle
// tools are F1, F2 and so on; the page follows package switches and the
// follicle traces' changes, and cycles through the test-data files of the
// auto-follicle samples folder, which the B-image page loads.
class CTouchPanelAutoTraceFollicleControl : public CTouchPanelAutoTraceControlBase {
public:
    CTouchPanelAutoTraceFollicleControl();
    ~CTouchPanelAutoTraceFollicleControl() override;

    void Show(int show, bool force, CBitmap* background, bool notify) override;
    void DisconnectSignals() override;
    void ConnectSignals() override;
    bool IsAutoTraceSupported() override;
    void OnPackageSwitched(const CPackage& package);

    int GetTestFileIndex() const { return m_testFileIndex; }

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void loadNextTestFile(CTouchButton& button);
    void onMeasurement(CMeasurement* measurement) { OnAutoTraceMeasurement(measurement); }

    int m_testFileIndex = 0;
    cSlot<CTouchPanelAutoTraceFollicleControl, void, const CPackage&> m_slotPackage;
    cSlot<CTouchPanelAutoTraceFollicleControl, void, CMeasurement*> m_slotMeasurement;
};
