#pragma once

#include "Measurements/CMeasurementActionControl.h"
#include "Measurements/eMmtType.h"
#include "actions/cSigSlot.h"

class CAutoTrace;
class CPackage;
class UPoint;

// Runs the automatic follicle tracing of a package that offers it: keeps a
// follicle measurement of the current number ready, hands it the operator's
// seed, moves on to the next free number after a good trace, and keeps the
// current follicle highlighted. The package's descriptor at position i is
// the follicle with auto-trace index i, so the current index names both.
class CAutoTraceMeasurementActionControl : public CMeasurementActionControl {
public:
    enum AutoTraceModeType { eAutoTraceNone = 0, eAutoTraceFollicle = 1 };
    enum paramUpdateType { eFineTune = 1, eDistanceTune = 2 };

    static constexpr int kFollicleType = 44;
    static constexpr int kUnknownType = 49;

    CAutoTraceMeasurementActionControl();
    // The collection must be given; the tool-created and tool-destroyed
    // slots stay connected to it for the controller's life.
    CAutoTraceMeasurementActionControl(CMeasurementCollection* collection, CModeVariableCollection* modeVariables);
    // Slots are tied to the signals they joined, which a copy cannot share.
    CAutoTraceMeasurementActionControl(const CAutoTraceMeasurementActionControl&) = delete;
    CAutoTraceMeasurementActionControl& operator=(const CAutoTraceMeasurementActionControl&) = delete;
    ~CAutoTraceMeasurementActionControl() override;

    void reset() override;
    void connect() override;
    void disconnect() override;

    void enterAutoTrace(bool startNew);
    void exitAutoTrace();
    int setCurrMmtInd(int index, bool create, bool convert);
    int reverseFindNextAvailableIndex();
    void calcMeasurementTool(const UPoint& seed, float regionWidth, float regionHeight);
    void UpdateActiveAutoTrace(eMmtType type, paramUpdateType update, int value);
    // 0 after asking for the engine, -1 when the package traces no follicles.
    int createEngine();

    AutoTraceModeType getAutoTraceMode() const;
    bool ifAutoTraceModeActive() const { return m_modeActive; }
    bool isEditing() const { return m_editing; }
    int getCurrMmtInd() const { return m_currIndex; }
    int getCurrFineTuneInd() const { return m_fineTuneIndex; }
    int getFineTuneMax() const { return m_fineTuneMax; }
    const CMeasurementDescriptor* getCurrMmtDesc() const { return m_currMmtDesc; }

    bool isAutoTraceOn() const;
    bool isAutoTraceMmtType(int type) const { return type == kFollicleType; }
    std::wstring getMmtDescTag(int type) const { return isAutoTraceMmtType(type) ? L"F" : L""; }
    eMmtType getCurrMmtType() const;
    bool ToggleEditMode();

    void EnsureActivateMmt();
    CAutoTrace* GetAutoTraceInPackage(int type, int index) const;
    CAutoTrace* GetLatestAutoTraceInPackage(int type) const;
    int highlightActiveAutoTrace(int index, int type);

protected:
    void OnCreateMeasurementTool(CMeasurement* tool);
    void OnChangeMmtPackage(const CPackage& package);
    void OnDestroyMmt(CMeasurement* tool);

private:
    int NextAvailableIndex();
    int nextAvailableIndex(int type, int start);
    void bindSlots();
    void readFineTune(const CAutoTrace& traced);
    void raiseChanged(CMeasurement* tool);
    bool inActivePackage(const CMeasurement* tool) const;

    int m_currIndex = 0;
    bool m_modeActive = false;
    bool m_editing = false;
    CMeasurementDescriptor* m_currMmtDesc = nullptr;
    int m_fineTuneIndex = 0;
    int m_fineTuneMax = 0;
    cSlot<CAutoTraceMeasurementActionControl, void, CMeasurement*> m_slotCreateTool;
    cSlot<CAutoTraceMeasurementActionControl, void, const CPackage&> m_slotChangePackage;
    cSlot<CAutoTraceMeasurementActionControl, void, CMeasurement*> m_slotDestroyTool;
};
