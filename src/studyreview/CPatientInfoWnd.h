#pragma once

#include "platform/CRect.h"
#include "platform/CString.h"
#include "platform/gui/CWnd.h"

// The header strip of the review window: the current patient's name, date
// of birth and ID from the folder's patient.xml, in light text over a
// four-colour gradient. It also names the patient folders the review lists,
// and carries the review window's close button. GUI thread only.
class CPatientInfoWnd : public CWnd {
public:
    static constexpr UINT kCloseButtonId = 101;

    CPatientInfoWnd();

    void SetColors(const unsigned long colors[4]);
    // Reads the folder's record (nothing is written) and repaints.
    void LoadPatient(CString folder);
    // Name, else MasterID, of the folder's record; empty without one.
    CString GetPatientName(CString folder);

    const CString& NameText() const { return m_nameText; }
    const CString& DobText() const { return m_dobText; }
    const CString& IdText() const { return m_idText; }
    const CRect& NameRect() const { return m_nameRect; }
    const CRect& DobRect() const { return m_dobRect; }
    const CRect& IdRect() const { return m_idRect; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void OnPaint() override;

private:
    static CString RecordPath(const CString& folder);

    CRect m_nameRect;
    CRect m_dobRect;
    CRect m_idRect;
    CString m_idText;
    CString m_nameText;
    CString m_dobText;
    unsigned long m_colors[4];
};
