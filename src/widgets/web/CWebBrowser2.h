#pragma once

#include "platform/CString.h"
#include "platform/Guid.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/WindowHooks.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::web {
class BrowserView;
}

// A window hosting the web browser control, whose automation members are
// plain member functions here. Members without a counterpart in the control
// keep the value set and report it back. The thread hook of Hook answers the
// browser's "Security Alert" dialogs at once by declining them.
class CWebBrowser2 : public CWnd {
public:
    CWebBrowser2();
    ~CWebBrowser2() override;

    // The platform's Web Browser control.
    static GUID GetClsid();

    // The persistence arguments of the control are not used.
    BOOL Create(const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* persist = nullptr, BOOL storage = false, const wchar_t* licenseKey = nullptr);
    // The class name and the context are ignored.
    virtual BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* context);

    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    // flags and targetFrame have no counterpart; postData, when not empty,
    // makes the request a POST; headers are CR LF separated lines.
    void Navigate(const wchar_t* url, long flags = 0, const wchar_t* targetFrame = nullptr,
                  const std::vector<std::uint8_t>* postData = nullptr, const wchar_t* headers = nullptr);
    void Navigate2(const wchar_t* url, long flags = 0, const wchar_t* targetFrame = nullptr,
                   const std::vector<std::uint8_t>* postData = nullptr, const wchar_t* headers = nullptr);
    void Refresh();
    void Refresh2(long level);
    void Stop();
    // Closes the window.
    void Quit();
    // The control has no frame: the sizes stay as they are.
    void ClientToWindow(long* cx, long* cy);
    void PutProperty(const wchar_t* name, const CString& value);
    CString GetProperty_(const wchar_t* name);
    // No command targets exist here: nothing is done, and every command's
    // status is 0 (not supported).
    void ExecWB(long command, long options, const CString* in, CString* out);
    long QueryStatusWB(long command);
    void ShowBrowserBar(const GUID& classId, bool show, long size);

    // The automation objects are windows here: the application is this
    // window, the container its parent (GetParent as for any window); the
    // document has none.
    CWnd* GetApplication();
    CWnd* GetContainer();
    void* GetDocument();
    bool GetTopLevelContainer();
    CString GetType();
    long GetLeft();
    void SetLeft(long left);
    long GetTop();
    void SetTop(long top);
    long GetWidth();
    void SetWidth(long width);
    long GetHeight();
    void SetHeight(long height);
    // The page's title, and its address.
    CString GetLocationName();
    CString GetLocationURL();
    bool GetBusy();
    // The name given at creation; the program's path and folder.
    CString GetName();
    HWND GetHwnd();
    CString GetFullName();
    CString GetPath();
    bool GetVisible();
    void SetVisible(bool visible);
    bool GetStatusBar();
    void SetStatusBar(bool on);
    CString GetStatusText();
    void SetStatusText(const wchar_t* text);
    long GetToolBar();
    void SetToolBar(long value);
    bool GetMenuBar();
    void SetMenuBar(bool on);
    bool GetFullScreen();
    void SetFullScreen(bool on);
    long GetReadyState();
    bool GetOffline();
    void SetOffline(bool on);
    bool GetSilent();
    void SetSilent(bool on);
    bool GetRegisterAsBrowser();
    void SetRegisterAsBrowser(bool on);
    bool GetRegisterAsDropTarget();
    void SetRegisterAsDropTarget(bool on);
    bool GetTheaterMode();
    void SetTheaterMode(bool on);
    bool GetAddressBar();
    void SetAddressBar(bool on);
    bool GetResizable();
    void SetResizable(bool on);

    // The "Security Alert" hook on the calling GUI thread.
    static void Hook();
    static void Unhook();
    static LRESULT CallWndRetProc(int code, WPARAM wParam, LPARAM lParam);
    static void GetChildWindows(HWND dialog);
    static BOOL EnumChildProc(HWND child, LPARAM lParam);

    static HHOOK hWndRetHook;
    // Window handles are pointers: kept whole, not in an array of 32-bit
    // numbers.
    static std::vector<HWND> m_childWnds;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    bool flag(const wchar_t* name);
    void setFlag(const wchar_t* name, bool on);
    CRect placement();

    // The browser control, as the control site of the window.
    std::unique_ptr<platform::web::BrowserView> m_control;
};
