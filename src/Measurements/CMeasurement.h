#pragma once

#include "Measurements/CCaliper.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CToolItem.h"
#include "Measurements/CValueVariant.h"
#include "Measurements/MeasurementVar.h"
#include "Measurements/MmtProperty.h"
#include "Measurements/eMmtType.h"
#include "actions/cSigSlot.h"
#include "foundation/CValue.h"
#include "imgchain/EDisplayType.h"
#include "platform/CRect.h"
#include "platform/CString.h"
#include "platform/Message.h"
#include "platform/gui/GdiTypes.h"
#include "platform/gui/GdiplusTypes.h"
#include "sysutil/UPoint.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

class CDC;
class CMeasurementValue;
class kvzXMLNode;
class spectralTraceData;

// The base of every measurement tool: its calipers, the imaging variables
// of its zone window, its published results and their text, and the
// signals that tell the collection, the zones and the console what the
// tool does. A tool places its calipers and computes its results itself;
// the base never adds a caliper nor calls CalcValue.
class CMeasurement {
public:
    using DisplayLine = std::pair<std::wstring, std::pair<std::wstring, bool>>;
    using Results = std::vector<std::pair<std::wstring, CValueVariant>>;

    CMeasurement();
    // Signals and slot start unconnected in the copy; it keeps the unique id.
    CMeasurement(const CMeasurement& other);
    CMeasurement& operator=(const CMeasurement&) = delete;
    // Leaves the tool's results on the value stack.
    virtual ~CMeasurement();

    virtual void Move(const UPoint& point);
    virtual bool ManualFinish() { return false; }
    virtual void Draw(CDC* dc, bool mask);
    virtual void Trigger();
    virtual void Finish();
    virtual void GetItems(std::vector<CToolItem>& items) const = 0;
    // The base supports no display: the set is cleared. A tool that
    // overrides it brings the result-line GetDisplays back in with a using
    // declaration.
    virtual void GetDisplays(std::set<EDisplayType>& displays) const;
    virtual bool IsComplete() const = 0;
    virtual bool Is2DMmt() const { return true; }
    virtual void DrawArrows(CDC*, CRect) const {}
    virtual void StoreMetaData(const CString&) {}
    virtual void DeleteMetaData(const CString&) {}
    virtual bool GoBack() { return false; }
    virtual void Delete();
    virtual unsigned int autoSelectMethod() const;
    virtual double GetNearestCaliperDistance(const UPoint& point) const;
    virtual void Reset();

protected:
    // The collection recomputes the live trace tool on each timer tick.
    friend class CMeasurementCollection;
    virtual void CalcValue() = 0;

public:
    virtual bool hasProperty() const { return false; }
    virtual std::vector<mmtproperty::MmtProperty> getProperties(
        const std::set<std::pair<std::wstring, CValue>>& values) const;
    virtual std::vector<mmtproperty::MmtProperty> getProperties() const;

protected:
    virtual const char* GetToolStringID() const = 0;
    virtual bool LockToNearestCaliper();
    virtual void FillActionList(const kvzXMLNode& element) const;
    virtual void FillOutputList(const kvzXMLNode& element) const;

public:
    bool Create(const CMeasurementDescriptor& descriptor);

    eMmtType GetType() const { return m_descriptor.getType(); }
    const std::wstring& GetID() const { return m_descriptor.getId(); }
    const std::wstring& GetName() const { return m_descriptor.getName(); }
    const std::wstring& GetIndex() const { return m_descriptor.getIndex(); }
    const std::wstring& GetDesc() const { return m_descriptor.getDesc(); }
    const CMeasurementDescriptor& getDescriptor() const { return m_descriptor; }
    const std::wstring& getUniqueId() const { return m_uniqueId; }
    void SetIndex(const std::wstring& index) { m_descriptor.setIndex(index); }
    CString GetToolName() const;

    int GetFetus() const { return m_fetus; }
    // Only 0 to 7, and only for a descriptor that supports fetuses.
    void SetFetus(int fetus);

    HWND GetZoneHandle() const { return m_zoneWindow; }
    void SetZoneHandle(HWND window) { m_zoneWindow = window; }
    const UPoint& GetCurrentPt() const { return m_currentPoint; }
    void SetCurrentPt(const UPoint& point) { m_currentPoint = point; }
    int GetCalMoving() const { return m_calMoving; }
    void SetCalMoving(int index) { m_calMoving = index; }
    void SetTraceData(spectralTraceData* data) { m_traceData = data; }
    bool IsDestroyed() const { return m_destroyed; }
    bool HasCascaded() const { return m_cascaded; }
    void SetCascaded() { m_cascaded = true; }
    int IsVisible() const { return m_visible; }
    int GetColumnId() const { return m_columnId; }
    const std::wstring& GetCaliperStyle() const { return m_caliperStyle; }

    unsigned int GetCaliperCount() const { return static_cast<unsigned int>(m_calipers.size()); }
    // (0, 0) when there is no caliper n.
    UPoint GetCaliperPt(unsigned int n) const;
    const std::vector<CCaliper>& GetCalipers() const { return m_calipers; }
    // Thickness 2 for every caliper, or back to 1.
    void Highlight(bool highlight);

    // The collection fills the variables of the zone window; without a
    // collection nothing is copied and the answer is false.
    bool SetVariables();
    // Takes the variables of the zone window as given.
    void SetVariables(const MeasurementVar& variables) { m_variables = variables; }
    bool SupportsDisplay(EDisplayType display) const;

    void UpdateDisplay(bool force);
    const std::vector<DisplayLine>& GetDisplays() const { return m_displayLines; }
    const std::vector<CMeasurementValue*>& GetSubMeasurements() const { return m_values; }
    bool hasValue() const { return !m_values.empty(); }

    // Off the live tool list, with the refresh signal; nothing when not on it.
    void Clear();
    // False only while the tool holds values and the value stack is empty.
    bool CanDelete() const;

    // Lets the next non-forced text update through as after loading.
    static void ResetUpdateThrottle();

    cSignal<void, CMeasurement*> m_activateSignal;
    cSignal<void, CMeasurement*> m_deactivateSignal;
    cSignal<void, CMeasurement*> m_moveSignal;
    cSignal<void, CMeasurement*> m_destroySignal;
    cSignal<void, CMeasurement*> m_triggerSignal;
    cSignal<void, CMeasurement*> m_refreshSignal;
    cSlot<CMeasurement, void, CMeasurementValue*> m_userModifiedSlot;

protected:
    std::wstring GetShortName() const;

    bool AddCaliper(const UPoint& point);
    // The base move, with caliper 0 placed under the pointer and following it
    // on the first move, and the results recomputed while a caliper follows.
    void MovePlacingFirstCaliper(const UPoint& point);
    // The base trigger of tools placing `total` calipers one after the other:
    // a click grabs the nearest caliper when none follows the pointer, adds
    // the next one until all are placed, then hands over to the next caliper
    // round the set.
    void TriggerPlacingInTurn(unsigned int total);
    // Takes back the last placed caliper while one follows the pointer;
    // false with fewer than two.
    bool DropLastCaliper();
    bool MoveCaliper(int n, const UPoint& point);
    CCaliper* GetActiveCaliper();
    bool LockToCaliper(unsigned int n);
    void SetCaliperTextPos(int dx, int dy);
    void SetCalipersText(const std::wstring& label);

    int GetVariable(tMeasurementVariable index) const;
    int DetermineMicronsXY(unsigned int axis) const;
    int DeterminePrp() const;
    CValue CalcDistance(const UPoint& from, const UPoint& to) const;
    CValue CalcDistance(const Gdiplus::PointF& from, const Gdiplus::PointF& to) const;
    CValue CalcCircumference(const std::vector<UPoint>& points, bool closed) const;
    CValue CalcArea(const std::vector<UPoint>& points) const;
    CValue CalcArea(CDC* dc) const;

    void SetMeasurement(Results& results);
    void SetMeasurement(const std::wstring& itemId, const CValue& value);
    const CMeasurementValue* GetMeasurement(const std::wstring& name) const;
    CToolItem GetToolItem(const wchar_t* id) const;
    void DeleteMeasurement(const std::wstring& name);
    void OnUserModifiedValue(CMeasurementValue* value);

    void DrawCalipers(CDC* dc, bool mask);
    void DrawLine(CDC* dc, UPoint from, UPoint to, bool mask, int spacing, bool penLine, bool always);
    void DrawConnectPoint(CDC* dc, int x, int y, COLORREF color, int size);

    void DumpState() const;

    std::vector<CCaliper> m_calipers;
    HWND m_zoneWindow = nullptr;
    int m_calMoving = -1;
    UPoint m_currentPoint{-1, -1};
    bool m_drawLines;
    bool m_drawDashes;
    int m_penStyle;
    COLORREF m_color;
    std::wstring m_caliperStyle = L"+";
    spectralTraceData* m_traceData = nullptr;
    CMeasurementDescriptor m_descriptor;
    int m_fetus = -1;
    std::vector<CMeasurementValue*> m_values;
    std::vector<DisplayLine> m_displayLines;
    int m_columnId = -1;
    std::wstring m_uniqueId;
    bool m_generateTestCases;
    MeasurementVar m_variables;
    bool m_destroyed = false;
    bool m_cascaded = false;
    int m_visible = 1;
    int m_gaOrEdd;

private:
    void readProfile();
    void bindSlot();
    std::wstring itemName(const std::wstring& name) const;
    CMeasurement* signalArgument() { return m_destroyed ? nullptr : this; }
    void assignColumn();
    std::wstring indentFor(const CToolItem& item, bool first) const;
    bool addOwnLines(const CToolItem& item, const std::wstring& indent, const std::wstring& prefix);
    bool addReferencedLines(const CToolItem& item, const std::wstring& indent, const std::wstring& prefix);
    void addCalculationLine(const CToolItem& item, const std::wstring& prefix);
    // "A ", "B ", ... while the registered collection holds several fetuses
    // and the tool measures one of them; empty otherwise.
    std::wstring fetusPrefix() const;
    void removeStackValues();

    static int m_defaultConnectPointSize;
};
