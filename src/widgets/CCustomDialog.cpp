/*
 * Gives dialogs a common base: a styled title label, an optional background colour, translated
 * controls, centring, and a notice to the touch-screen window when a dialog opens and closes.
 * OnInitDialog sends the opening notice, builds the label and then translates the controls;
 * OnDestroy sends the closing notice. A colour set through SetBkColor is painted by OnEraseBkgnd,
 * while OnCtlColor makes text backgrounds transparent to match. AddRemovableDrives stands apart
 * and fills a combo box with places to store to or read from.
 */
#include "widgets/CCustomDialog.h"

#include "commonui/LocalizedText.h"
#include "commonui/ShowCursorHelper.h"
#include "commonui/utilsOrvena.h"
#include "platform/DriveTable.h"
#include "platform/ResourceStrings.h"
#include "platform/ShellAllocator.h"
#include "platform/ShellNamespace.h"
#include "platform/gui/CComboBoxEx.h"
#include "platform/gui/ShellIcons.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/SysColor.h"
#include "sysutil/kvzPath.h"
#include "widgets/CShellPidl.h"
#include "widgets/ShellPlaces.h"
#include "widgets/TouchScreenNotice.h"

#include <filesystem>

// Static, so all dialogs report to the same touch window; it must be set before a dialog opens for
// that dialog's notice to have a target.
HWND CCustomDialog::m_touch = nullptr;
void* CCustomDialog::m_displays = nullptr;
CModeVariableCollection* CCustomDialog::m_modevariables = nullptr;
CProbeCollection* CCustomDialog::m_probes = nullptr;
CSystemVariableCollection* CCustomDialog::m_systemvariables = nullptr;
void* CCustomDialog::m_zones = nullptr;

CCustomDialog::CCustomDialog(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_bkColor(GetSysColor(COLOR_BTNFACE))
{
}

// The button-face colour is just a starting value: OnEraseBkgnd does not paint m_bkColor until
// m_useBkColor is set.
CCustomDialog::CCustomDialog() : m_bkColor(GetSysColor(COLOR_BTNFACE)) {}

// Virtual calls made from a base class destructor no longer reach this class, so a window left for
// CDialog to destroy would close without the report in OnDestroy.
CCustomDialog::~CCustomDialog()
{
    // While the derived parts still answer: the touch-screen report needs them.
    DestroyWindow();
}

int CCustomDialog::DoModal()
{
    // A local object, so its effect lasts through the modal loop and ends on return, whichever way
    // the dialog closes.
    ShowCursorHelper cursor(true);
    return CDialog::DoModal();
}

BOOL CCustomDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The message carries this dialog's address when m_showOnTouch is set, otherwise 0.
    if (m_notifyTouch)
        notifyTouchWindow(m_touch, kTouchDialogMessage,
                          m_showOnTouch ? reinterpret_cast<WPARAM>(this) : 0, &m_touchPrevious);
    if (m_showTitle) {
        CRect client;
        GetClientRect(&client);
        if (!m_titleLabel.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 14, client.Width() - 10, 80), this,
                                 kTitleLabelId))
            return true;
        m_titleLabel.SetText3DHiliteColor(0)
            .SetTextColor(RGB(192, 192, 192))
            .SetFontBold(true)
            .SetTransparent(true)
            .SetFont3D(true, CLabel::Raised)
            .SetFontName(L"Arial")
            .SetFontSize(19);
        // Needs the label to exist and still be empty, as SetTitle does nothing otherwise.
        SetTitle(m_title);
    }
    TranslateControls();
    return true;
}

void CCustomDialog::OnOK()
{
    CDialog::OnOK();
}

void CCustomDialog::OnDraw(CPaintDC&) {}

void CCustomDialog::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
}

void CCustomDialog::SetBkColor(COLORREF colour)
{
    m_bkColor = colour;
    m_useBkColor = 1;
}

bool CCustomDialog::TranslateControls()
{
    TranslateChildControls(GetSafeHwnd(), static_cast<long>(reinterpret_cast<std::intptr_t>(this)));
    return true;
}

// Returns at most 510 characters, the 511 of the buffer length less one for a terminator, so a
// text of 600 loses its last 90. A null module means the main one.
CString CCustomDialog::GetStringResource(UINT id, HINSTANCE module)
{
    constexpr std::size_t kBufferLength = 511;
    std::wstring text = platform::resources::loadString(module ? module : platform::resources::mainModule(), id);
    if (text.size() > kBufferLength - 1)
        text.resize(kBufferLength - 1);
    return CString(std::move(text));
}

// The first non-empty title stays: once the label has text, later calls are ignored. A call before
// the label exists is dropped as well and does not change m_title.
void CCustomDialog::SetTitle(const wchar_t* text)
{
    if (!m_titleLabel.GetSafeHwnd() || !m_titleLabel.GetWindowText().empty())
        return;
    m_titleLabel.SetText(text ? text : L"");
}

BOOL CCustomDialog::CheckAutoCenter()
{
    if (!GetSafeHwnd())
        return false;
    const CRect area = utilsOrvena::CalculateDialogRect();
    CRect window;
    GetWindowRect(&window);
    // Centres on the middle of the area, which also works when the area does not start at 0: from
    // 100 to 1100 the middle is 600, and a window 300 wide starts at 450.
    MoveWindow((area.left + area.right) / 2 - window.Width() / 2, (area.top + area.bottom) / 2 - window.Height() / 2,
               window.Width(), window.Height(), false);
    // The dialog has been placed already, so the answer tells the framework not to centre it
    // again.
    return false;
}

void CCustomDialog::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(dc);
}

void CCustomDialog::OnCtlColor(CDC* dc, CWnd*, UINT)
{
    // Without this, controls would draw their text on a block of their own colour over the
    // dialog's background.
    if (m_useBkColor && dc)
        dc->SetBkMode(TRANSPARENT);
}

void CCustomDialog::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    m_resizer.Move();
}

void CCustomDialog::OnDestroy()
{
    // Sent before the base class handles the destruction, with 0 in place of a dialog address.
    if (m_notifyTouch)
        notifyTouchWindow(m_touch, kTouchDestroyedMessage, 0, nullptr);
    CDialog::OnDestroy();
}

BOOL CCustomDialog::OnEraseBkgnd(CDC* dc)
{
    if (!m_useBkColor)
        return CDialog::OnEraseBkgnd(dc);
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(client, m_bkColor);
    return true;
}

LRESULT CCustomDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Here wParam holds a pointer to a CDC, not a device context handle, and lParam the control's
    // window handle.
    if (message == WM_CTLCOLOR) {
        OnCtlColor(reinterpret_cast<CDC*>(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), 0);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CCustomDialog::CenterCursor()
{
    CRect client;
    GetClientRect(&client);
    POINT centre{client.Width() / 2, client.Height() / 2};
    // The cursor is set in screen coordinates, so the client centre, (320, 240) for 640 by 480,
    // has to be converted first.
    ClientToScreen(&centre);
    platform::gui::setCursorPos(centre.x, centre.y);
}

namespace {

// Adds at the end, since the index equals the current count. The result tells the caller whether
// the item took its datum, which matters when that datum is a heap pointer.
bool appendComboItem(CComboBoxEx& box, const std::wstring& text, int image, LPARAM data)
{
    COMBOBOXEXITEMW item;
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
    item.iItem = box.GetCount();
    item.pszText = text.c_str();
    item.iImage = image;
    item.iSelectedImage = image;
    item.lParam = data;
    return box.InsertItem(&item) >= 0;
}


} // namespace

// Lists the given text keys first, with datum 0, then the drives, whose datum points to a CString
// with the root path. Code that reads the selection must test for 0 before using the datum as a
// pointer. The strings of added items stay allocated when this returns.
void CCustomDialog::AddRemovableDrives(CComboBoxEx& box, const char* firstKey, const char* secondKey)
{
    box.SetImageList(&platform::ShellIcons::smallImageList());
    for (const char* key : {firstKey, secondKey})
        if (key)
            appendComboItem(box, GetStr(key).str(), platform::ShellIcons::networkIconIndex(), 0);

    const std::vector<platform::Drive> drives = platform::DriveTable::drives();
    // The machine's own disks: the system's and the one with its folders.
    const std::wstring systemDisk = L"/";
    platform::Drive dataDrive;
    const std::wstring dataDisk =
        driveHolding(drives, kvzPath::getPath(kvzPath::DefaultRoot, L""), dataDrive) ? dataDrive.root : L"";
    for (const platform::Drive& drive : drives) {
        if (drive.type == DRIVE_UNKNOWN || drive.root == systemDisk || drive.root == dataDisk)
            continue;
        // With an error code the check does not throw for a drive that has gone or cannot be read;
        // the drive is skipped.
        std::error_code error;
        if (!std::filesystem::is_directory(std::filesystem::path(drive.root), error))
            continue;
        // The braces make a string of two characters, such as E:; parentheses would select the
        // constructor that repeats a character.
        const std::wstring letter{drive.letter, L':'};
        CShellPidl item(letter.c_str(), nullptr);
        // The root is a pointer-wide item datum: 64-bit safe.
        auto* root = new CString(drive.root);
        if (!appendComboItem(box, shellDisplayName(item), item.GetIconIndex(SHGFI_SMALLICON | SHGFI_SYSICONINDEX),
                             reinterpret_cast<LPARAM>(root)))
            delete root;
    }
}
