#pragma once

#include "platform/gui/CEdit.h"
#include "platform/gui/DialogTemplate.h"

#include <string>

// An edit whose several lines always break with "\r\n": a text set into it
// (SetWindowText or WM_SETTEXT) with bare "\n" breaks, or a mixture, reads
// back (GetWindowText, through any class of the window, or WM_GETTEXT) with
// "\r\n" throughout. A one-line edit keeps its text as given.
template <class Edit>
class IMultiLineEdit : public Edit {
public:
    void SetWindowText(const std::wstring& text)
    {
        this->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if ((message == WM_GETTEXT || message == WM_GETTEXTLENGTH) && multiLine()) {
            // The control shows bare line feeds.
            const std::wstring text = withBreaks(AskWindowText([this](UINT asked, WPARAM first, LPARAM second) {
                return Edit::WindowProc(asked, first, second);
            }), L"\r\n");
            if (message == WM_GETTEXTLENGTH)
                return static_cast<LRESULT>(text.size());
            return CWnd::CopyWindowText(text, wParam, lParam);
        }
        if (message != WM_SETTEXT)
            return Edit::WindowProc(message, wParam, lParam);
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        const std::wstring given(text ? text : L"");
        // The control shows bare line feeds; the "\r\n" form is given back
        // by WM_GETTEXT.
        const std::wstring shown = multiLine() ? withBreaks(given, L"\n") : given;
        return Edit::WindowProc(WM_SETTEXT, wParam, reinterpret_cast<LPARAM>(shown.c_str()));
    }

private:
    bool multiLine() const { return (this->GetStyle() & ES_MULTILINE) != 0; }

    // Every "\r\n" and every bare "\n" becomes breakText.
    static std::wstring withBreaks(const std::wstring& text, const wchar_t* breakText)
    {
        std::wstring out;
        out.reserve(text.size() + text.size() / 8);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                continue;
            if (text[i] == L'\n')
                out += breakText;
            else
                out += text[i];
        }
        return out;
    }
};
