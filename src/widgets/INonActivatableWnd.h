#pragma once

#include "widgets/RuntimeClassName.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/GuiMessages.h"
#include "sysutil/kvzLogger.h"

#include <string>

// A window over the window class T that is never activated and never takes
// the keyboard focus: it is made with WS_EX_NOACTIVATE, and an activation or
// focus message that still reaches it is logged as a warning and goes no
// further. Subclasses that handle focus themselves override OnSetFocus and
// OnActivate.
template <class T>
class INonActivatableWnd : public T {
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.dwExStyle |= WS_EX_NOACTIVATE;
        return T::PreCreateWindow(cs);
    }
    int ShowWindow(int command) { return T::ShowWindow(command); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ACTIVATE) {
            OnActivate(static_cast<UINT>(LOWORD(static_cast<LPARAM>(wParam))),
                       CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),
                       HIWORD(static_cast<LPARAM>(wParam)) != 0);
            return 0;
        }
        return T::WindowProc(message, wParam, lParam);
    }
    int OnCreate() override { return T::OnCreate(); }
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized)
    {
        (void)state;
        (void)other;
        (void)minimized;
        static const std::string function = functionName("OnActivate");
        kvzLogger::kvzLogHelper(__FILE__, function.c_str(), __LINE__, kvzLogger::LOG_WARN, 0)(
            L"An external window (%S) is getting activated.", RuntimeClassName(typeid(*this)).c_str());
    }
    void OnSetFocus(CWnd* oldWindow) override
    {
        (void)oldWindow;
        static const std::string function = functionName("OnSetFocus");
        kvzLogger::kvzLogHelper(__FILE__, function.c_str(), __LINE__, kvzLogger::LOG_WARN, 0)(
            L"An external window (%S) is receiving focus.", RuntimeClassName(typeid(*this)).c_str());
    }

private:
    static std::string functionName(const char* handler)
    {
        return "INonActivatableWnd<class " + RuntimeClassName(typeid(T)) + ">::" + handler;
    }
};
