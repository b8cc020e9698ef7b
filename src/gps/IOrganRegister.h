#pragma once

#include "foundation/CEntity.h"
#include "foundation/CriticalSection.h"
#include "gps/CGpsMark.h"
#include "platform/CString.h"
#include "platform/DateTime.h"
#include "sysutil/XMatrix3by3.h"
#include "sysutil/XVector3by1.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The base of organ registration: the biopsy marks of the current
// registration, the patient's organ.xml entries they are stored in, and the
// history sets (marks of earlier studies carried into the current
// registration) with their fine-tuning over the live image. The scheme
// classes implement the registration steps.
//
// The markers belong to the thread that drives the registration; history
// sets and fine-tune values are guarded by two class-wide locks, history
// before fine-tune when both are held.
class IOrganRegister {
public:
    enum RegScheme : int32_t {
        Scheme3P = 0,
        Scheme1P = 1,
    };
    enum FinetuneState : int32_t {
        FinetuneOff = 0,
        FinetuneLateral = 1,
        FinetuneAxial = 2,
        FinetuneNormal = 3,
        FinetuneRotate = 4,
        FinetuneZoom = 5,
    };

    IOrganRegister();
    IOrganRegister(const IOrganRegister& other);
    IOrganRegister& operator=(const IOrganRegister& other);
    virtual ~IOrganRegister();

    virtual std::wstring ToString() const = 0;
    virtual void LoadScheme(const CEntity& registration) = 0;
    virtual bool IsEqualToActiveScheme() const = 0;
    virtual CString LoadedSchemeToString() const = 0;
    virtual CString ActiveSchemeToString() const = 0;
    virtual void ApplyLoadedScheme() const = 0;
    virtual void Reset();
    virtual bool StoreRegistrationData(CEntity& organ) = 0;
    virtual void SetPriorRegistrationInfo(const CEntity& organ) = 0;
    virtual void TransformLocation(const CEntity& mark, CGpsMark& out) const = 0;
    virtual unsigned GetOrganPoints(std::vector<CGpsMark>& points) const = 0;
    virtual unsigned CountOrganPoints() const = 0;
    virtual CString GetGuide() const = 0;
    virtual XVector3by1 GetOriginPosition() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool IsStarted() const = 0;
    virtual void Start() = 0;
    virtual void Next(const CGpsMark& mark) = 0;
    virtual void Finish() = 0;
    virtual void Cancel() = 0;

    RegScheme GetSchemeID() const { return m_scheme; }
    CString GetSchemeName() const { return GetSchemeName(m_scheme); }
    static CString GetSchemeName(RegScheme scheme);
    static CString GenerateID(const CString& a, const CString& b, const CString& c);
    static CString FinetuneLabel(FinetuneState state);

    // Markers.
    void AppendMarker(const CGpsMark& mark);
    unsigned CountMarkers() const;
    const CGpsMark& GetMarker(unsigned index) const;
    void SetMarker(unsigned index, const CGpsMark& mark);
    void ResetMarker(unsigned index);
    int GetMarkerIndex() const { return m_markerIndex; }
    bool IncMarkerIndex();
    int DecMarkerIndex();
    void ResetMarkerIndex() { m_markerIndex = -1; }
    void ClearMarkers();

    // organ.xml. Paths may end with a separator and use either separator.
    void StoreOrgan(const CString& studyPath);
    static void CopyOrMergeOrgan(const CString& fromStudyPath, const CString& toStudyPath);
    static int CountOrgans(const CString& patientFile);
    static CEntity GetLastOrgan(const CString& organFile);
    static bool IsEqualToActiveScheme(const CEntity& organ);
    static CString GetOrganPointFilePath();

    // History sets: index 0 is the newest.
    void LoadCompatibleHistoryOrgans(const CEntity& organ);
    unsigned CountHistorySets() const;
    int GetHistorySetIndex() const { return m_historySetIndex; }
    unsigned GetHistorySet(unsigned index, std::vector<CGpsMark>& marks) const;
    CString GetHistorySetVersion(int index) const;
    COleDateTime GetHistorySetTime(int index) const;
    bool NextHistorySet();
    bool PrevHistorySet();

    // Fine-tuning of the current history set.
    CString ToggleFinetuneHistorySet();
    FinetuneState GetFinetuneState() const { return m_finetuneState; }
    void FinetuneHistorySetInc();
    void FinetuneHistorySetDec();
    void SetProbeOrientation(const XVector3by1& angles);

protected:
    void LoadHistoryOrgan(const CEntity& organ);
    int InsertHistorySet(const CString& studyName, const COleDateTime& date);
    void AppendHistoryMarker(unsigned index, const CGpsMark& mark);

    RegScheme m_scheme = Scheme3P;

private:
    bool HasCurrentSet() const;
    void FinetuneHistorySet(int index, FinetuneState state, bool increase);
    void TransformHistoryMark(int index, CGpsMark& mark) const;
    static CString HistoryKey(const CString& studyName, const COleDateTime& date);

    int m_markerIndex = -1;
    int m_historySetIndex = -1;
    FinetuneState m_finetuneState = FinetuneOff;
    std::map<std::wstring, CGpsMark> m_finetuneOffsets;
    std::map<std::wstring, double> m_finetuneZoom;
    std::map<std::wstring, XMatrix3by3> m_finetuneRotation;
    XMatrix3by3 m_rotationReference;
    bool m_rotationCapturePending = false;
    bool m_rotationActive = false;
    std::vector<CGpsMark> m_markers;
    std::map<std::wstring, std::vector<CGpsMark>> m_historyMarkers;
    std::vector<CString> m_historySets;

    static CriticalSection m_csFinetune;
    static CriticalSection m_csHistoryMarkers;
};
