#pragma once

#include "actions/cSigSlot.h"

#include "Measurements/CCalculationCollection.h"
#include "Measurements/CPackageCollection.h"
#include "Measurements/MeasurementVar.h"
#include "Measurements/StudyInput.h"
#include "foundation/CValue.h"
#include "foundation/kvzXMLFile.h"
#include "platform/CString.h"
#include "platform/Message.h"

#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CMeasurement;
class CMeasurementDescriptor;
class CMeasurementValue;
class UPoint;
class CModeVariableCollection;
class spectralTraceData;
namespace platform {
class ITimerService;
}

// Orders the statistic choices by their measurement UIDs.
struct CStringLess {
    bool operator()(const CString& a, const CString& b) const { return a.str() < b.str(); }
};

// The study's measurement collection: the live tools of the current study,
// which one is active and which is to start next, the fetuses, and the
// packages and calculations the tools are offered from. The host constructs
// one and loads the module once before the first Load. The tools report
// back through their activate, deactivate and destroy signals.
class CMeasurementCollection : private CPackageCollection::Host {
public:
    CMeasurementCollection();
    CMeasurementCollection(const CMeasurementCollection&) = delete;
    CMeasurementCollection& operator=(const CMeasurementCollection&) = delete;
    virtual ~CMeasurementCollection();

    // The collection constructed last; null after its destruction.
    static CMeasurementCollection* getCollection();
    static std::vector<std::pair<std::wstring, CMeasurementValue*>>& GetStack();

    static int LoadMmtModule();
    static int UnloadMmtModule();
    bool Load();
    void Refresh();
    static void MergeCustomMmts(kvzXMLFile& file, CString measurementsPath, CString customPath);

    // Tools.
    CMeasurement* CreateMmt(CMeasurementDescriptor& descriptor) override;
    bool ActivateMmt(CMeasurement* tool);
    bool FinalizeActiveMeasurement() override;
    bool DeleteLastMeasurement(const CString& metaKey, bool wholeGroup);
    void ClearTools(bool keep2D);
    // Drops the study's tools and values.
    void Clear();

    CMeasurement* GetActiveMmt() const { return m_pActiveMmt; }
    int GetMmtCount() const;
    CMeasurement* GetMmt(unsigned int n) const;
    bool IsLastMeasurementTool(const CMeasurement* tool) const;
    unsigned int GetMmtCount(const std::wstring& toolId, bool allValues) const;
    CMeasurement* GetLastMeasurement(const std::wstring& toolId, bool completeOnly) const;
    // Turns the automatically traced tools of the description's id into manual traces.
    void ConvertAutoTrace(const CMeasurementDescriptor* descriptor);
    CMeasurement* GetLastMeasurementInPackage(int packageId) const override;
    // Package queries; a negative package id means the active package.
    CMeasurementDescriptor* GetLastMmtInValueStack(int packageId) const;
    int GetMmtInActivePackage(std::vector<CMeasurement*>& out) const;
    int GetMmtsInValueStack(std::vector<CMeasurementDescriptor*>& out) const;
    int CountMeasurementInPackage(int packageId) const;
    // Tools with results that may go over to another study.
    int GetTransferableMmtCount() const;
    bool GenericOnlyAvailable() const { return m_genericOnly; }
    CMeasurementDescriptor* GetNextMmt(CMeasurement* tool) const override;
    // Chooses the package and first tool for the displays shown.
    void Activate(const std::set<EDisplayType>& displays);
    // Switch the active tool to another of its description's types; false changes nothing.
    bool CheckActiveType(const std::set<EDisplayType>& displays);
    bool ChangeActiveType(const std::set<EDisplayType>& displays, bool forward);
    bool ChangeActiveTypeToSpecific(const std::set<EDisplayType>& displays, eMmtType type, bool forward);
    CMeasurementDescriptor* findMeasurement(const std::wstring& toolId, const std::wstring& packageName) const
    {
        return m_packages.findMeasurement(toolId, packageName);
    }
    const CMeasurementDescriptor* GetNextDescriptor() const { return m_pNextMmt; }

    // The value stack as stored results, with the calculations that depend
    // on each value and the gestational ages of the "GA" calculations.
    void Store(const kvzXMLNode& node) const;
    void Store(const std::wstring& path) const;
    // Appends the stored values to the value stack; calculations are solved again.
    void Restore(const kvzXMLNode& node);
    void Restore(const std::wstring& path);
    // Saves the results into a study file and renders them through the
    // reporting style sheet; 1 when saved, else 0.
    int SaveMMTs(const CString& path);
    void StoreMetaData(const CString& path) const;
    // Writes the quick report page with the results into a private folder and opens it.
    bool Report() const;

    // Earlier studies laid over the current one, and the study input.
    void pushStudy(const kvzXMLNode& study);
    void popStudy();
    void pushStudyInput(const kvzXMLNode& study);
    void popStudyInput();
    void LoadStudyInput(const std::wstring& path);
    void ClearStudyInput() { m_studyInput.Clear(); }
    bool findStudyInput(const std::wstring& name, CValue& out) const { return m_studyInput.Get(name, out); }
    const StudyInput& GetStudyInput() const { return m_studyInput; }

    // Imaging variables of each image window.
    void SetVariable(tMeasurementVariable variable, int value, HWND window) { m_variables[window].SetValue(variable, value); }
    const MeasurementVar* GetVariables(HWND window) const
    {
        const auto found = m_variables.find(window);
        return found == m_variables.end() ? nullptr : &found->second;
    }
    void ClearVariables() { m_variables.clear(); }

    // Fetuses.
    void NextFetus();
    void PreviousFetus();
    void SetCurrentFetus(int index);
    bool SetFetusCount(int count);
    int GetCurrentFetus() const { return m_currentFetus; }
    int GetFetusCount() const { return m_fetusCount; }
    static int GetMaxFetusCount() { return 8; }

    CValue CalculateMethodValue(const CString& valueName, int method) const;
    CValue CalculateMethodValue(const std::vector<CValue>& values, int method) const;

    // The ECG zone's heart rate in beats per minute, 0 without one.
    static int GetHR() { return m_ecgHR; }
    static void SetHR(int rate) { m_ecgHR = rate; }

    // Live spectral-trace tools, one per application, built from the
    // measurements file's "Live Trace" application; the selected one is
    // recomputed once a second while its timer runs.
    bool LoadRTSAMMTs();
    // The measurement packages of the active protocol suite.
    CPackageCollection& GetPackageCollection() { return m_packages; }
    bool InitRTSA(HWND window);
    void SetRTSATimer(bool on);
    void SolveRTSA();
    static void UnloadRTSAMmts();
    static CMeasurement* GetRTSAMmt() { return m_rtsaMmt; }
    // The message-only window that runs the timer's ticks on the GUI thread.
    static HWND GetMessageWindow();
    // Timers of a test's own in place of the process's; null restores them.
    static void SetTimerService(platform::ITimerService* timers);
    static constexpr UINT kSolveRTSAMessage = WM_APP + 1000;

    static std::map<int, std::unique_ptr<CMeasurement>> m_rtsaMMTs;
    static CMeasurement* m_rtsaMmt;
    unsigned m_rtsaTimer = 0;

    CMeasurement* m_pActiveMmt = nullptr;
    CModeVariableCollection* m_modeVariables = nullptr;
    spectralTraceData* m_traceData = nullptr;
    // The image window whose imaging variables were set last.
    HWND m_currentWindow = nullptr;
    CPackageCollection m_packages;
    CCalculationCollection m_calculations;
    cSignal<void, CMeasurement*> m_onCreateMeasurementTool;
    cSignal<void, const UPoint&> m_onMoveToPoint;
    cSignal<void, bool> m_onClearTools;
    cSignal<void, int> m_onChangeFetus;
    cSignal<void, CMeasurement*> m_onRemoveMeasurementTool;
    cSignal<void, CMeasurement*> m_onDestroyMeasurementTool;

    static std::map<int, CString> m_mapMethods;
    static std::map<CString, int, CStringLess> m_methodList;

protected:
    // The active application id of the mode variables, 0 without them.
    virtual int ActiveApplication() const;
    static void OpenMessageWindow();
    static void CloseMessageWindow();
    void OnActivateMeasurementTool(CMeasurement* tool);
    void OnDeactivateMeasurementTool(CMeasurement* tool);
    void OnDestoryMeasurementTool(CMeasurement* tool);

private:
    bool DeleteMeasurement(const CString& metaKey, CMeasurement* tool);
    // Finalizes the active tool and tells the listeners of the new fetus.
    void ChangeFetus(int index);
    void SetNextMmt(const CMeasurementDescriptor* descriptor);
    // Creates the generic tool of the imaging mode from the "General" package.
    void CreateGenericMmt(int mode, int application);
    // Replaces the active tool by one of the changed description.
    bool ReplaceActiveMmt(CMeasurementDescriptor& changed);
    static void Discard(CMeasurement* tool);

    cSlot<CMeasurementCollection, void, CMeasurement*> m_slotDestroy;
    cSlot<CMeasurementCollection, void, CMeasurement*> m_slotDeactivate;
    cSlot<CMeasurementCollection, void, CMeasurement*> m_slotActivate;
    CMeasurementDescriptor* m_pNextMmt = nullptr;
    int m_currentFetus = 0;
    // The last package choice found no fitting package and fell back to the generic one.
    bool m_genericOnly = false;
    // The imaging mode at the previous Activate.
    int m_lastMode = 0;
    int m_fetusCount = 1;
    // Set while the collection is being destroyed: a listener that answers
    // the last clearing by starting a tool would leave it in the process-wide
    // list with nobody to own it.
    bool m_closing = false;
    std::map<HWND, MeasurementVar> m_variables;
    std::vector<StudyInput> m_studyInputStack;
    StudyInput m_studyInput;

    static void ReorderCustom(kvzXMLFile& file, const std::wstring& customPath);

    static inline int m_ecgHR = 0;

    static kvzXMLFile m_schema;
};
