#pragma once

#include "platform/CString.h"
#include "widgets/CXControl.h"

// A push button drawn into a list cell.
class CXButton : public CXControl {
public:
    // width 0 makes the button as wide as its text.
    CXButton(CWnd* owner, const wchar_t* text, int width);
    ~CXButton() override;

    const CString& GetText() const { return m_strText; }
    void SetText(const wchar_t* text) { m_strText = text ? text : L""; }
    int GetWidth() const { return m_nWidth; }
    void SetWidth(int width) { m_nWidth = width; }

    // Draws the button into the whole of rect with the owner's font.
    void Draw(CDC* dc, const CRect& rect);

private:
    CString m_strText;
    int m_nWidth;
};
