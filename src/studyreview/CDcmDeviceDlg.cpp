#include "studyreview/CDcmDeviceDlg.h"

#include "platform/gui/CDC.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/DialogTemplate.h"
#include "studyreview/CStudyreviewApp.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

namespace {

constexpr int kDeviceSelectWidth = 80;

void registerDeviceTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 175;
        dialog.cy = 120;
        dialog.caption = L"DICOM Server Selection";
        dialog.fontName = L"Arial";
        dialog.pointSize = 9;
        dialog.style = WS_POPUP | WS_CAPTION;
        dialog.items = {
            {L"Static", L"Select Destination Device(s)", 0xFFFF, 7, 7, 161, 8, WS_VISIBLE | SS_LEFT},
            {L"SysListView32", L"", CDcmDeviceDlg::kListId, 7, 18, 161, 76,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL},
            {L"Button", L"&Send", IDOK, 60, 99, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {L"Button", L"Cancel", IDCANCEL, 118, 99, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(CStudyreviewApp::Module(), CDcmDeviceDlg::kTemplateId,
                                              std::move(dialog));
    });
}

} // namespace

CDcmDeviceDlg::CDcmDeviceDlg(std::vector<AEInfo>* devices, CWnd* parent)
    : CDialog(kTemplateId, parent), m_devices(devices)
{
    registerDeviceTemplate();
    if (devices)
        m_working = *devices;
}

void CDcmDeviceDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kListId, m_list);
}

BOOL CDcmDeviceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.InsertColumn(0, L"Select", LVCFMT_CENTER, kDeviceSelectWidth);
    CRect client;
    m_list.GetClientRect(&client);
    m_list.InsertColumn(1, L"Device", LVCFMT_CENTER, std::max(0, client.Width() - kDeviceSelectWidth));
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_list.HideHeader();
    for (size_t i = 0; i < m_working.size(); ++i) {
        AEInfo& device = m_working[i];
        device.m_selected = device.m_default;
        const int item = m_list.InsertItem(static_cast<int>(i), L"");
        m_list.SetCheckbox(item, 0, device.m_selected ? 1 : 0);
        m_list.SetItemText(item, 1, device.m_name.c_str());
        m_list.SetSubItemAlignment(item, 1, DT_LEFT | DT_SINGLELINE);
    }
    return true;
}

LRESULT CDcmDeviceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_XLISTCTRL_CHECKBOX_CLICKED)
        return OnCheckboxClicked(wParam, lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CDcmDeviceDlg::OnCheckboxClicked(WPARAM item, LPARAM column)
{
    UpdateData(true);
    // The item travels as a signed index; the list's header reports -1.
    const auto index = static_cast<std::intptr_t>(item);
    const int sub = static_cast<int>(column & 0xFFFF);
    if (index >= 0 && static_cast<size_t>(index) < m_working.size())
        m_working[static_cast<size_t>(index)].m_selected =
            m_list.GetCheckedState(static_cast<int>(index), sub) == 1 ? 1 : 0;
    return 0;
}

void CDcmDeviceDlg::OnOK()
{
    if (m_devices)
        *m_devices = m_working;
    CDialog::OnOK();
}
