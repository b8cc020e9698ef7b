#pragma once

#include "platform/CRect.h"
#include "platform/CString.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CWnd.h"

#include <memory>
#include <utility>
#include <vector>

class CDC;

// The report pages' x-y chart: point series, text labels, an axis range,
// axis captions, a caption (the window text) and five colours. It draws
// itself; a copy of its picture is kept as a bitmap for the page to print.
// A double click on it does nothing. GUI thread.
class CVxgGraph : public CWnd {
public:
    // Line style codes: 2 a dashed curve, 5 no line (the points stand
    // alone); every other code a solid line.
    static constexpr int kLineDashed = 2;
    static constexpr int kLineNone = 5;
    // Point symbol codes: 0 none, 5 a square; others a small dot.
    static constexpr int kSymbolSquare = 5;

    CVxgGraph() = default;
    ~CVxgGraph() override;

    BOOL Create(const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, void* persist, BOOL storage, const wchar_t* licence);
    BOOL PreTranslateMessage(MSG* msg) override;

    void ClearChart();
    short GetLabelCount() const { return static_cast<short>(m_labels.size()); }
    // Deleting label 0 while labels exist removes them all.
    void DeleteLabel(short index);
    void SetLabelsEnabled(bool enabled);
    bool GetLabelsEnabled() const { return m_labelsEnabled; }
    void AddLabel();
    void SetLabelText(const CString& text);
    CString GetLabelText() const;
    void SetLabelX(double x);
    double GetLabelX() const;
    void SetLabelY(double y);
    double GetLabelY() const;
    void SetLabelTextColor(COLORREF colour);
    COLORREF GetLabelTextColor() const;
    void SetLabelBackColor(COLORREF colour);
    COLORREF GetLabelBackColor() const;

    void AddSeries();
    int GetSeriesCount() const { return static_cast<int>(m_series.size()); }
    void SelectSeries(short index);
    short GetSelectedSeries() const { return m_current; }
    void SetSeriesLineColor(COLORREF colour);
    COLORREF GetSeriesLineColor() const;
    void SetSeriesPointColor(COLORREF colour);
    COLORREF GetSeriesPointColor() const;
    void SetSeriesLineStyle(long style);
    long GetSeriesLineStyle() const;
    void SetSeriesPointSymbol(long symbol);
    long GetSeriesPointSymbol() const;
    void SetSeriesWidth(long width);
    long GetSeriesWidth() const;
    void SetSeriesSolidPoints(bool solid);
    bool GetSeriesSolidPoints() const;
    // Points of a series that does not exist are dropped.
    void AddPoint(double x, double y, short series);
    int GetPointCount(short series) const;

    void SetXCaption(const CString& caption);
    CString GetXCaption() const { return m_xCaption; }
    void SetYCaption(const CString& caption);
    CString GetYCaption() const { return m_yCaption; }
    void SetAxisRange(double xmin, double xmax, double ymin, double ymax);

    void SetAxesColor(COLORREF colour);
    COLORREF GetAxesColor() const { return m_axesColour; }
    void SetGridColor(COLORREF colour);
    COLORREF GetGridColor() const { return m_gridColour; }
    void SetLabelColor(COLORREF colour);
    COLORREF GetLabelColor() const { return m_labelColour; }
    void SetFrameColor(COLORREF colour);
    COLORREF GetFrameColor() const { return m_frameColour; }
    void SetPlotAreaColor(COLORREF colour);
    COLORREF GetPlotAreaColor() const { return m_plotColour; }
    void SetProperty7(bool on) { m_property7 = on; }
    bool GetProperty7() const { return m_property7; }
    void SetProperty23(long value) { m_property23 = value; }
    long GetProperty23() const { return m_property23; }

    // Draws the chart's current picture into a bitmap of the window's size,
    // which GetClipboardBitmap then holds.
    void CopyToClipboard();
    CBitmap* GetClipboardBitmap() const { return m_picture.get(); }

    // Draws the whole chart into the rectangle.
    void Draw(CDC& dc, const CRect& area) const;

protected:
    void OnPaint() override;

private:
    struct Series {
        std::vector<std::pair<double, double>> points;
        COLORREF lineColour = RGB(0, 0, 0);
        COLORREF pointColour = RGB(0, 0, 0);
        long lineStyle = 0;
        long symbol = 0;
        long width = 1;
        bool solid = false;
    };
    struct Label {
        CString text;
        double x = 0;
        double y = 0;
        COLORREF textColour = RGB(0, 0, 0);
        COLORREF backColour = RGB(255, 255, 255);
    };
    Series* current();
    const Series* current() const;
    Label* currentLabel();
    const Label* currentLabel() const;
    void redraw();
    void drawSeries(CDC& dc, const CRect& plot, const Series& series) const;
    CPoint toPixels(const CRect& plot, double x, double y) const;

    std::vector<Series> m_series;
    std::vector<Label> m_labels;
    short m_current = 0;
    bool m_labelsEnabled = false;
    double m_xmin = 0;
    double m_xmax = 1;
    double m_ymin = 0;
    double m_ymax = 1;
    CString m_xCaption;
    CString m_yCaption;
    COLORREF m_axesColour = RGB(0, 0, 0);
    COLORREF m_gridColour = RGB(192, 192, 192);
    COLORREF m_labelColour = RGB(0, 0, 0);
    COLORREF m_frameColour = RGB(255, 255, 255);
    COLORREF m_plotColour = RGB(255, 255, 255);
    bool m_property7 = false;
    long m_property23 = 0;
    std::unique_ptr<CBitmap> m_picture;
};
