#pragma once

#include "Zones/CAcousticIndexCalculator.h"
#include "Zones/CZoneText.h"

#include <map>
#include <memory>
#include <string>

namespace Gdiplus {
class Bitmap;
}

// The acoustic output indices of the current acquisition as a text zone:
// one index with its name ("MI<1.23"), recomputed at every refresh. A
// mechanical index of 1.0 or more, and research mode, show the system's
// warning icon. The plain zone holds MI and the available thermal indices
// and shows the largest (or the application's preferred one).
class CZoneAcousticDisplay : public CZoneText {
public:
    // Index kinds, the map's order.
    enum IndexKind { kMI = 0, kTIS = 1, kTIB = 2, kTIC = 3 };
    // Zone kinds.
    enum ZoneKind { kAllIndices = 0, kMechanicalOnly = 1, kThermalOnly = 2 };

    explicit CZoneAcousticDisplay(const ZoneInfo& info);
    ~CZoneAcousticDisplay() override;

    void Draw(CDC* dc) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    // The text, five spaces in when the icon shows.
    CString GetText() override;

    // What the zone holds and shows, for its owner and the tests.
    const std::map<int, double>& Indices() const { return m_indices; }
    // -1 when nothing is selected.
    int CurrentIndex() const { return m_current == m_indices.end() ? -1 : m_current->first; }
    const std::wstring& Text() const { return m_text; }
    bool IconShown() const;

protected:
    CZoneAcousticDisplay(const ZoneInfo& info, int kind);
    void UpdateZone(bool force) override;
    // Next (forward) or previous entry, wrapping, then the text again.
    void Step(bool forward);

private:
    void RefreshIndices();
    void SelectCurrent();
    void FormatText();
    // Rebuilds the map from the four values by the zone kind.
    void RebuildMap(const double values[4]);

    CAcousticIndexCalculator m_calculator;
    std::map<int, double> m_indices;
    std::map<int, double>::iterator m_current;
    std::wstring m_text;
    int m_lastMode = -1;
    int m_lastProbe = -1;
    bool m_warning = false;
    std::unique_ptr<Gdiplus::Bitmap> m_warningIcon;
    int m_kind;
};
