/*
 * Shows a modal form for twelve calibration numbers of one GPS sensor and stores them as XML. The
 * constructor registers the dialog template and presets the fields, and data exchange then moves
 * texts between m_values and the edit controls. Each change in an edit re-evaluates whether
 * Calibrate may be pressed. OK pulls the texts back, appends a probe entry to the user's
 * calibration file and sets m_result, which the caller reads after DoModal together with the
 * values.
 */
#include "Zones/CGPSProbeWarn.h"

#include "Zones/CZonesApp.h"
#include "Zones/GpsCalibrationFiles.h"
#include "commonui/LocalizedText.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/MessageBox.h"
#include "widgets/CManageDllResourceState.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Doubles as the answer for text that is empty or does not parse, so a typed 999 cannot be told
// from a missing value.
constexpr double kNotEntered = 999;
// The index is the position within a group of six and has to match the order of the edits and of
// kLabels, since appendOffsets pairs names with values by index alone.
constexpr const wchar_t* kValueNames[] = {L"valueX", L"valueY", L"valueZ", L"valueA", L"valueE", L"valueR"};
constexpr const wchar_t* kLabels[] = {L"X", L"Y", L"Z", L"A", L"E", L"R"};

// Adds one group box with six labelled edits, whose ids run from firstId to firstId + 5. Columns
// are 45 units apart, so the sixth starts at 17 + 5 * 45 = 242 and its 35-unit edit ends at 277,
// inside the box that ends at 287.
void addOffsetRow(std::vector<DialogItemTemplate>& items, const wchar_t* group, int groupY, UINT firstId)
{
    constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    items.push_back({L"Button", group, 0, 7, groupY, 280, 39, WS_VISIBLE | BS_GROUPBOX});
    for (int i = 0; i < 6; ++i) {
        // The base's angles start further right than its position.
        const int x = firstId == CGPSProbeWarn::kFirstEdit + 6 && i >= 3 ? 152 + (i - 3) * 45 : 17 + i * 45;
        items.push_back({L"Static", kLabels[i], 0, x, groupY + 10, 35, 8, WS_VISIBLE});
        items.push_back({L"Edit", L"", firstId + static_cast<UINT>(i), x, groupY + 20, 35, 13, kEdit});
    }
}

// Runs its body once per process however many dialogs are constructed. The control ids given here
// are the ones OnInitDialog, DoDataExchange and OnCommand look up, so both sides have to change
// together.
void registerProbeWarnTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 294;
        dialog.cy = 256;
        dialog.fontName = L"Arial";
        dialog.pointSize = 9;
        dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        std::vector<DialogItemTemplate>& items = dialog.items;
        items.push_back({L"Static", L"", CGPSProbeWarn::kMessage1, 7, 31, 277, 21, WS_VISIBLE});
        items.push_back({L"Button", L"Sensor ID", 0, 7, 58, 280, 30, WS_VISIBLE | BS_GROUPBOX});
        items.push_back({L"Static", L"", CGPSProbeWarn::kSerial, 17, 66, 260, 18, WS_VISIBLE | SS_CENTER});
        addOffsetRow(items, L"Sensor Calibration", 94, CGPSProbeWarn::kFirstEdit);
        addOffsetRow(items, L"Base Calibration", 136, CGPSProbeWarn::kFirstEdit + 6);
        items.push_back({L"Static", L"", CGPSProbeWarn::kIcon, 7, 180, 20, 20, WS_VISIBLE | SS_BITMAP});
        items.push_back({L"Static", L"", CGPSProbeWarn::kMessage2, 28, 180, 256, 18, WS_VISIBLE});
        items.push_back({L"Static", L"", CGPSProbeWarn::kSupportInfo, 7, 204, 126, 45, WS_VISIBLE});
        // Starts disabled because the preset values count as missing; UpdateCalibrateButton
        // enables it.
        items.push_back(
            {L"Button", L"Calibrate", IDOK, 181, 235, 50, 14, WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_DEFPUSHBUTTON});
        items.push_back({L"Button", L"Cancel", IDCANCEL, 237, 235, 50, 14, WS_VISIBLE | WS_TABSTOP});
        platform::gui::registerDialogTemplate(CZonesApp::Module(), CGPSProbeWarn::kTemplateId, std::move(dialog));
    });
}

// Reads six strings from values, which must point at that many. The texts are written as typed,
// without going through a number.
void appendOffsets(kvzXMLNode probe, const wchar_t* name, const CString* values)
{
    kvzXMLNode element = probe.createElement(name, nullptr);
    for (int i = 0; i < 6; ++i)
        element.createElement(kValueNames[i], values[i]);
}

}  // namespace

CGPSProbeWarn::CGPSProbeWarn(CWnd* parent) : CCustomDialog(kTemplateId, parent)
{
    registerProbeWarnTemplate();
    // Parses to kNotEntered, so a field left untouched keeps Calibrate disabled.
    for (CString& value : m_values)
        value = L"999.0";
    // The size is in tenths of a point: 160 is 16 points.
    m_serialFont.CreatePointFont(160, L"Arial Bold");
}

CGPSProbeWarn::~CGPSProbeWarn() = default;

int CGPSProbeWarn::DoModal()
{
    // Uses the same module under which the template was registered, and stays in scope until the
    // modal loop has ended.
    CManageDllResourceState resources(CZonesApp::Module());
    return CCustomDialog::DoModal();
}

// The text must parse to its last character: "12.5" gives 12.5, while "12mm", "12 " and a lone
// blank give kNotEntered.
double CGPSProbeWarn::NumberOf(const wchar_t* text)
{
    if (!text || !*text)
        return kNotEntered;
    wchar_t* end = nullptr;
    const double value = std::wcstod(text, &end);
    // wcstod leaves end at the first character it could not use, so anything but the terminator
    // there means trailing text.
    return *end == L'\0' ? value : kNotEntered;
}

BOOL CGPSProbeWarn::OnInitDialog()
{
    m_title = GetStr("zones.gps.warndlg.title");
    SetWindowText(m_title.str());
    CCustomDialog::OnInitDialog();
    GetDlgItem(kMessage1)->SetWindowText(GetStr("zones.gps.warndlg.message1").str());
    GetDlgItem(kMessage2)->SetWindowText(GetStr("zones.gps.warndlg.message2").str());
    GetDlgItem(kSupportInfo)->SetWindowText(GetStr("zones.gps.warndlg.supportinfo").str());
    GetDlgItem(kSerial)->SetFont(&m_serialFont);
    // A missing control or an empty style icon leaves the place blank and the dialog still opens.
    // The bitmap is a member so that it outlives this call while the control shows it.
    if (m_icon.SubclassDlgItem(kIcon, this)) {
        const QImage warning =
            QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32).toImage();
        if (!warning.isNull() && m_iconBitmap.Attach(GdiBitmap::fromImage(warning)))
            m_icon.SetBitmap(m_iconBitmap);
    }
    // Comes last because it reads the texts out of the edits, which must hold their initial values
    // by then.
    UpdateCalibrateButton();
    return true;
}

// Serves both directions: members to controls when the dialog opens, controls to members on
// UpdateData(true). m_values[i] belongs to id kFirstEdit + i, so index 6 is the base's X at 1096.
// The serial number passes through its static text in the same way.
void CGPSProbeWarn::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    for (size_t i = 0; i < kEditCount; ++i) {
        const int id = static_cast<int>(kFirstEdit + i);
        DDX_Control(exchange, id, m_edits[i]);
        DDX_Text(exchange, id, m_values[i]);
    }
    DDX_Text(exchange, kSerial, m_serial);
}

BOOL CGPSProbeWarn::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word carries the control's id, the high word the notification code.
    const UINT id = static_cast<UINT>(LOWORD(static_cast<LPARAM>(wParam)));
    const int code = HIWORD(static_cast<LPARAM>(wParam));
    if (id >= kFirstEdit && id < kFirstEdit + kEditCount) {
        if (code == EN_CHANGE)
            UpdateCalibrateButton();
        // Other notifications of the edits, such as focus changes, end here without reaching the
        // base class.
        return true;
    }
    return CCustomDialog::OnCommand(wParam, lParam);
}

// Stops at the first edit without a number. An edit that does not exist counts as missing too, so
// a change reported while the controls are still being created is harmless.
void CGPSProbeWarn::UpdateCalibrateButton()
{
    bool all = true;
    for (int i = 0; i < kEditCount && all; ++i) {
        CWnd* edit = GetDlgItem(static_cast<int>(kFirstEdit) + i);
        all = edit && NumberOf(edit->GetWindowText().c_str()) != kNotEntered;
    }
    if (CWnd* calibrate = GetDlgItem(IDOK))
        calibrate->EnableWindow(all);
}

// Opens the existing file or, failing that, starts a new document with the root probe_params. Each
// call adds another probe element and leaves earlier ones in place, also those with the same
// serial number. A false return before the final save means nothing was written to disk.
bool CGPSProbeWarn::SaveValues() const
{
    const std::wstring path = GpsCalibrationFiles::userCalibrationFile();
    kvzXMLFile file;
    if (!file.open(path, false) && !file.newDocument(L"probe_params", false))
        return false;
    kvzXMLNode probe = file.getRootElement().createElement(L"probe", nullptr);
    if (!probe.isValid() || !probe.setAttributeInt(L"sn_sensor", m_serial))
        return false;
    // The first six values are the sensor's, the next six the base's, in the order of the edit
    // ids.
    appendOffsets(probe, L"offsets", m_values.data());
    appendOffsets(probe, L"base", m_values.data() + 6);
    return file.save(path.c_str());
}

void CGPSProbeWarn::OnOK()
{
    // If the exchange fails, the dialog stays open and nothing is saved.
    if (!UpdateData(true))
        return;
    // The zone activates again once this reports a save; without the entry
    // on disk it would only find nothing and ask again.
    if (!SaveValues()) {
        platform::gui::MessageBox(GetSafeHwnd(), GetStr("zones.gps.warndlg.savefailed").str(), L"",
                                  MB_ICONERROR);
        return;
    }
    // Set after the save and before the dialog closes, so a cancelled dialog or a failed save
    // leaves it 0 for the caller.
    m_result = 1;
    CCustomDialog::OnOK();
    platform::gui::MessageBox(GetSafeHwnd(), GetStr("zones.gps.warndlg.warnmessage").str(), L"",
                              MB_ICONWARNING);
}
