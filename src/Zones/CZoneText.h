#pragma once

#include "Zones/CZone.h"

#include "platform/CString.h"

class CAttrDlgFontColour;

// A line of text on a gradient with optional borders: a label, or the base
// of the zones that show a text of their own (GetText).
class CZoneText : public CZone {
public:
    explicit CZoneText(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    bool HasPropertiesDlg() override { return true; }
    // The text dialog; the six values are written back on OK only.
    int ShowPropertiesDlg() override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    // The text to show: the "Text" variable translated.
    virtual CString GetText();

    const CFont& GetTextFont() const { return m_textFont; }
    // What Draw writes, title included.
    CString GetShownText();

    // "Font style" as the zone reads it when unassigned: "Arial", 10 points.
    static int DefaultFontAttributes() { return MakeFontAttributes(0, 10, 0); }
    // White text on a dark screen background, black on a light one.
    static COLORREF DefaultTextColor(COLORREF background);
    // The research mode colour of an activated, modifiable zone's text.
    static constexpr COLORREF kResearchTextColor = 0xEEB300;

protected:
    void UpdateZone(bool force) override;
    int OnCreate() override;
    // The border, colours and font of the text and number dialogs, read
    // from the variables and written back to them.
    void FillFontColourDialog(CAttrDlgFontColour& dialog) const;
    void StoreFontColourDialog(const CAttrDlgFontColour& dialog) const;

    int m_borderStyle = 0;
    COLORREF m_borderColor = 0;
    COLORREF m_borderColor2 = 0;
    COLORREF m_bkgColor = 0;
    COLORREF m_bkgColor2 = 0;
    COLORREF m_textColor = 0;
    CFont m_textFont;
    CString m_text;
    int m_showTitle = 0;
    bool m_drawText = true;
    bool m_centerText = false;
};
