#pragma once

#include "platform/CString.h"
#include "platform/gui/CButton.h"

// What the colour picker tells its parent (wParam the colour, lParam the
// picker's control id) and what its popup tells the picker (lParam 0).
inline constexpr UINT WM_COLOURPICKER_SELCHANGE = 0x8000 + 1001;
inline constexpr UINT WM_COLOURPICKER_DROPDOWN = 0x8000 + 1002;
inline constexpr UINT WM_COLOURPICKER_CLOSEUP = 0x8000 + 1003;
inline constexpr UINT WM_COLOURPICKER_SELENDOK = 0x8000 + 1004;
inline constexpr UINT WM_COLOURPICKER_SELENDCANCEL = 0x8000 + 1005;

// A button that shows a colour and, when clicked, drops down a grid of 40
// named colours (CColourPopup) with an optional automatic box above and an
// optional box below that opens the colour dialog. The picked colour is the
// button's background (selection mode 2) or its text colour (mode 1).
class CColourPicker : public CButton {
public:
    // No colour set: drawn as the button face with black text.
    static constexpr COLORREF kNoColour = 0xFF000000;

    CColourPicker();
    ~CColourPicker() override;

    COLORREF GetColour() const;
    void SetColour(COLORREF colour);
    // The text turns black on a light background, white on a dark one.
    void SetBkColour(COLORREF colour);
    COLORREF GetBkColour() const { return m_bkColour; }
    void SetTextColour(COLORREF colour);
    COLORREF GetTextColour() const { return m_textColour; }
    // Null or empty removes that box from the popup.
    void SetDefaultText(const wchar_t* text);
    void SetCustomText(const wchar_t* text);
    const CString& GetDefaultText() const { return m_defaultText; }
    const CString& GetCustomText() const { return m_customText; }
    void SetSelectionMode(unsigned mode) { m_selectionMode = mode; }
    unsigned GetSelectionMode() const { return m_selectionMode; }
    void SetTrackSelection(BOOL track) { m_trackSelection = track; }
    BOOL GetTrackSelection() const { return m_trackSelection; }
    BOOL IsPopupActive() const { return m_popupActive; }
    // The open popup's window; null while none is open.
    CWnd* GetPopupWindow() const;

    void DrawItem(DRAWITEMSTRUCT* item) override;
    void PreSubclassWindow() override;
    // Opens the popup under (or above) the button.
    virtual void OnClicked();
    virtual LRESULT OnSelChange(WPARAM colour, LPARAM);
    virtual LRESULT OnSelEndOK(WPARAM colour, LPARAM);
    virtual LRESULT OnSelEndCancel(WPARAM colour, LPARAM);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void SetWindowSize();

private:
    void redraw();
    void notifyParent(UINT message, COLORREF colour);

    BOOL m_trackSelection = false;
    COLORREF m_bkColour;
    COLORREF m_textColour;
    unsigned m_selectionMode = 2;
    BOOL m_popupActive = false;
    CRect m_arrowRect;
    CString m_defaultText;
    CString m_customText;
    HWND m_popup = nullptr;
    bool m_pressed = false;
};
