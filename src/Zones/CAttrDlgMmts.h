/*
 * Exposes nine pickers as public members, which DoDataExchange binds to the template's controls.
 * They live as long as the dialog object, so they can be reached after its window closes.
 */
#pragma once

#include "Zones/CAttrDlg.h"

#include "widgets/CColourPicker.h"

// The measurement control's colours: its buttons', then the others.
class CAttrDlgMmts : public CAttrDlg {
public:
    explicit CAttrDlgMmts(CWnd* parent = nullptr);

    CColourPicker m_innerEdge;
    CColourPicker m_outerEdge;
    CColourPicker m_background;
    CColourPicker m_selectedBackground;
    CColourPicker m_pushedBackground;
    CColourPicker m_text;
    CColourPicker m_selectedText;
    CColourPicker m_otherBackground;
    CColourPicker m_titles;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
};
