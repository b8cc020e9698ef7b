#include "widgets/web/CWebBrowser2.h"

#include "platform/ThreadId.h"
#include "platform/gui/GuiMessages.h"
#include "platform/web/BrowserView.h"

#include <QWidget>

#include <filesystem>

HHOOK CWebBrowser2::hWndRetHook = nullptr;
std::vector<HWND> CWebBrowser2::m_childWnds;

namespace {

std::wstring programPath()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).wstring();
}

std::vector<std::uint8_t> noPostData;

} // namespace

CWebBrowser2::CWebBrowser2() = default;

CWebBrowser2::~CWebBrowser2()
{
    DestroyWindow();
}

GUID CWebBrowser2::GetClsid()
{
    return GUID{0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
}

BOOL CWebBrowser2::Create(const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*,
                          BOOL, const wchar_t*)
{
    if (!CreateEx(0, L"", windowName ? windowName : L"", style, rect, parent, id))
        return false;
    m_control = std::make_unique<platform::web::BrowserView>(widget());
    RECT client;
    GetClientRect(&client);
    m_control->widget()->setGeometry(0, 0, client.right, client.bottom);
    m_control->widget()->show();
    return true;
}

BOOL CWebBrowser2::Create(const wchar_t*, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
                          UINT id, void*)
{
    return Create(windowName, style, rect, parent, id);
}

void CWebBrowser2::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_control && m_control->widget())
        m_control->widget()->setGeometry(0, 0, cx, cy);
}

void CWebBrowser2::OnDestroy()
{
    m_control.reset();
    CWnd::OnDestroy();
}

void CWebBrowser2::GoBack()
{
    if (m_control)
        m_control->goBack();
}

void CWebBrowser2::GoForward()
{
    if (m_control)
        m_control->goForward();
}

void CWebBrowser2::GoHome()
{
    if (m_control)
        m_control->goHome();
}

void CWebBrowser2::GoSearch()
{
    if (m_control)
        m_control->goSearch();
}

void CWebBrowser2::Navigate(const wchar_t* url, long, const wchar_t*, const std::vector<std::uint8_t>* postData,
                            const wchar_t* headers)
{
    if (m_control && url)
        m_control->navigate(url, postData ? *postData : noPostData, headers ? headers : L"");
}

void CWebBrowser2::Navigate2(const wchar_t* url, long flags, const wchar_t* targetFrame,
                             const std::vector<std::uint8_t>* postData, const wchar_t* headers)
{
    Navigate(url, flags, targetFrame, postData, headers);
}

void CWebBrowser2::Refresh()
{
    if (m_control)
        m_control->reload();
}

void CWebBrowser2::Refresh2(long)
{
    Refresh();
}

void CWebBrowser2::Stop()
{
    if (m_control)
        m_control->stop();
}

void CWebBrowser2::Quit()
{
    DestroyWindow();
}

void CWebBrowser2::ClientToWindow(long*, long*) {}

void CWebBrowser2::PutProperty(const wchar_t* name, const CString& value)
{
    if (m_control && name)
        m_control->putProperty(std::wstring(L"property:") + name, value.str());
}

CString CWebBrowser2::GetProperty_(const wchar_t* name)
{
    if (!m_control || !name)
        return CString();
    return CString(m_control->property(std::wstring(L"property:") + name));
}

void CWebBrowser2::ExecWB(long, long, const CString*, CString*) {}

long CWebBrowser2::QueryStatusWB(long)
{
    return 0;
}

void CWebBrowser2::ShowBrowserBar(const GUID&, bool, long) {}

CWnd* CWebBrowser2::GetApplication()
{
    return this;
}

CWnd* CWebBrowser2::GetContainer()
{
    return GetParent();
}

void* CWebBrowser2::GetDocument()
{
    return nullptr;
}

bool CWebBrowser2::GetTopLevelContainer()
{
    return GetParent() == nullptr;
}

CString CWebBrowser2::GetType()
{
    return CString();
}

CRect CWebBrowser2::placement()
{
    CRect rect;
    GetWindowRect(&rect);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&rect);
    return rect;
}

long CWebBrowser2::GetLeft()
{
    return placement().left;
}

void CWebBrowser2::SetLeft(long left)
{
    const CRect rect = placement();
    MoveWindow(left, rect.top, rect.Width(), rect.Height());
}

long CWebBrowser2::GetTop()
{
    return placement().top;
}

void CWebBrowser2::SetTop(long top)
{
    const CRect rect = placement();
    MoveWindow(rect.left, top, rect.Width(), rect.Height());
}

long CWebBrowser2::GetWidth()
{
    return placement().Width();
}

void CWebBrowser2::SetWidth(long width)
{
    const CRect rect = placement();
    MoveWindow(rect.left, rect.top, width, rect.Height());
}

long CWebBrowser2::GetHeight()
{
    return placement().Height();
}

void CWebBrowser2::SetHeight(long height)
{
    const CRect rect = placement();
    MoveWindow(rect.left, rect.top, rect.Width(), height);
}

CString CWebBrowser2::GetLocationName()
{
    return m_control ? CString(m_control->locationName()) : CString();
}

CString CWebBrowser2::GetLocationURL()
{
    return m_control ? CString(m_control->locationUrl()) : CString();
}

bool CWebBrowser2::GetBusy()
{
    return m_control && m_control->busy();
}

CString CWebBrowser2::GetName()
{
    return CString(GetWindowText());
}

HWND CWebBrowser2::GetHwnd()
{
    return GetSafeHwnd();
}

CString CWebBrowser2::GetFullName()
{
    return CString(programPath());
}

CString CWebBrowser2::GetPath()
{
    return CString(std::filesystem::path(programPath()).parent_path().wstring() + L"/");
}

bool CWebBrowser2::GetVisible()
{
    return IsWindowVisible();
}

void CWebBrowser2::SetVisible(bool visible)
{
    ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

bool CWebBrowser2::flag(const wchar_t* name)
{
    return m_control && m_control->property(name) == L"1";
}

void CWebBrowser2::setFlag(const wchar_t* name, bool on)
{
    if (m_control)
        m_control->putProperty(name, on ? L"1" : L"0");
}

bool CWebBrowser2::GetStatusBar() { return flag(L"StatusBar"); }
void CWebBrowser2::SetStatusBar(bool on) { setFlag(L"StatusBar", on); }

CString CWebBrowser2::GetStatusText()
{
    return m_control ? CString(m_control->property(L"StatusText")) : CString();
}

void CWebBrowser2::SetStatusText(const wchar_t* text)
{
    if (m_control)
        m_control->putProperty(L"StatusText", text ? text : L"");
}

long CWebBrowser2::GetToolBar()
{
    return m_control ? std::wcstol(m_control->property(L"ToolBar").c_str(), nullptr, 10) : 0;
}

void CWebBrowser2::SetToolBar(long value)
{
    if (m_control)
        m_control->putProperty(L"ToolBar", std::to_wstring(value));
}

bool CWebBrowser2::GetMenuBar() { return flag(L"MenuBar"); }
void CWebBrowser2::SetMenuBar(bool on) { setFlag(L"MenuBar", on); }
bool CWebBrowser2::GetFullScreen() { return flag(L"FullScreen"); }
void CWebBrowser2::SetFullScreen(bool on) { setFlag(L"FullScreen", on); }

long CWebBrowser2::GetReadyState()
{
    return m_control ? m_control->readyState() : platform::web::READYSTATE_UNINITIALIZED;
}

bool CWebBrowser2::GetOffline() { return flag(L"Offline"); }
void CWebBrowser2::SetOffline(bool on) { setFlag(L"Offline", on); }
bool CWebBrowser2::GetSilent() { return flag(L"Silent"); }
void CWebBrowser2::SetSilent(bool on) { setFlag(L"Silent", on); }
bool CWebBrowser2::GetRegisterAsBrowser() { return flag(L"RegisterAsBrowser"); }
void CWebBrowser2::SetRegisterAsBrowser(bool on) { setFlag(L"RegisterAsBrowser", on); }
bool CWebBrowser2::GetRegisterAsDropTarget() { return flag(L"RegisterAsDropTarget"); }
void CWebBrowser2::SetRegisterAsDropTarget(bool on) { setFlag(L"RegisterAsDropTarget", on); }
bool CWebBrowser2::GetTheaterMode() { return flag(L"TheaterMode"); }
void CWebBrowser2::SetTheaterMode(bool on) { setFlag(L"TheaterMode", on); }
bool CWebBrowser2::GetAddressBar() { return flag(L"AddressBar"); }
void CWebBrowser2::SetAddressBar(bool on) { setFlag(L"AddressBar", on); }
bool CWebBrowser2::GetResizable() { return flag(L"Resizable"); }
void CWebBrowser2::SetResizable(bool on) { setFlag(L"Resizable", on); }

void CWebBrowser2::Hook()
{
    if (!hWndRetHook)
        hWndRetHook = SetWindowsHookEx(WH_CALLWNDPROCRET, &CWebBrowser2::CallWndRetProc, nullptr,
                                       platform::CurrentThreadId());
}

void CWebBrowser2::Unhook()
{
    if (hWndRetHook && UnhookWindowsHookEx(hWndRetHook))
        hWndRetHook = nullptr;
}

LRESULT CWebBrowser2::CallWndRetProc(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code >= 0 && call && call->message == WM_INITDIALOG) {
        CWnd* dialog = CWnd::FromHandle(call->hwnd);
        if (dialog && CString(dialog->GetWindowText()).CompareNoCase(L"Security Alert") == 0) {
            GetChildWindows(call->hwnd);
            for (HWND child : m_childWnds) {
                CWnd* button = CWnd::FromHandle(child);
                if (button && CString(button->GetWindowText()).CompareNoCase(L"&No") == 0) {
                    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(button->GetDlgCtrlID(), BN_CLICKED),
                                        reinterpret_cast<LPARAM>(child));
                    return 1;
                }
            }
        }
    }
    return CallNextHookEx(hWndRetHook, code, wParam, lParam);
}

void CWebBrowser2::GetChildWindows(HWND dialog)
{
    m_childWnds.clear();
    CWnd* window = CWnd::FromHandle(dialog);
    if (!window)
        return;
    for (CWnd* child : window->GetDescendants()) {
        if (!EnumChildProc(child->GetSafeHwnd(), 0))
            break;
    }
}

BOOL CWebBrowser2::EnumChildProc(HWND child, LPARAM)
{
    m_childWnds.push_back(child);
    return true;
}
