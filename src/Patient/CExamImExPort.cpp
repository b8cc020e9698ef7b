#include "Patient/CExamImExPort.h"

#include "Patient/CPatientLUT.h"
#include "Patient/PatientModule.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/CString.h"
#include "platform/WideFormat.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/TreeViewTypes.h"
#include "platform/gui/CursorPosition.h"
#include "widgets/CManageDllResourceState.h"
#include "widgets/disc/CStarDiscBurn.h"

#include <QComboBox>
#include <QFileDialog>
#include <QString>

#include <iterator>
#include <mutex>
#include <utility>

namespace {

void registerExamImExPortTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using D = CExamImExPort;
        constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST;
        DialogTemplate dialog;
        dialog.cx = 300;
        dialog.cy = 250;
        dialog.items = {
            {L"Static", L"Source:", 0xFFFF, 7, 22, 40, 8, WS_VISIBLE},
            {L"ComboBox", L"", D::kSourceId, 50, 20, 243, 100, kCombo},
            {L"Static", L"Destination:", 0xFFFF, 7, 40, 40, 8, WS_VISIBLE},
            {L"ComboBox", L"", D::kDestinationId, 50, 38, 243, 100, kCombo},
            {L"SysTreeView32", L"", D::kTreeId, 7, 58, 196, 185,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                 TVS_SHOWSELALWAYS | TVS_CHECKBOXES},
            {L"Button", L"Group by", D::kGroupById, 209, 58, 84, 42, WS_VISIBLE | BS_GROUPBOX},
            {L"Button", L"Date", D::kDateId, 215, 70, 70, 10, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
            {L"Button", L"Patient", D::kPatientId, 215, 84, 70, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
            {L"Button", L"Delete On Export Options", D::kDeleteGroupId, 209, 106, 84, 50, WS_VISIBLE | BS_GROUPBOX},
            {L"Button", L"Delete Patients && Exams", D::kDeleteAllId, 213, 120, 78, 12,
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {L"Button", L"Delete Exams Only", D::kDeleteExamsId, 213, 138, 78, 12,
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {L"Button", L"Import", D::kRunId, 209, 211, 84, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"Close", IDOK, 209, 229, 84, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        };
        platform::gui::registerDialogTemplate(PatientModule(), D::kTemplateId, std::move(dialog));
    });
}

using ExamResizer = CResizer;

// The tree grows downwards, the lists to the right; the run and close
// buttons keep to the bottom.
constexpr CResizer::CBorder kExamFromLeft{ExamResizer::eFixed, 0, ExamResizer::eLeft};
constexpr CResizer::CBorder kExamFromTop{ExamResizer::eFixed, 0, ExamResizer::eTop};
constexpr CResizer::CBorder kExamFromRight{ExamResizer::eFixed, 0, ExamResizer::eRight};
constexpr CResizer::CBorder kExamFromBottom{ExamResizer::eFixed, 0, ExamResizer::eBottom};
constexpr CResizer::CBorder kExamKeepWidth{ExamResizer::eWidth, 0, ExamResizer::eLeft};
constexpr CResizer::CBorder kExamKeepHeight{ExamResizer::eHeight, 0, ExamResizer::eTop};

const CResizer::CBorderInfo kExamImExPortLayout[] = {
    {CExamImExPort::kTreeId, kExamFromLeft, kExamFromTop, kExamKeepWidth, kExamFromBottom},
    {CExamImExPort::kSourceId, kExamFromLeft, kExamFromTop, kExamFromRight, kExamKeepHeight},
    {CExamImExPort::kDestinationId, kExamFromLeft, kExamFromTop, kExamFromRight, kExamKeepHeight},
    {CExamImExPort::kRunId, kExamFromLeft, kExamFromBottom, kExamKeepWidth, kExamKeepHeight},
    {IDOK, kExamFromLeft, kExamFromBottom, kExamKeepWidth, kExamKeepHeight},
};

CExamImExPort::FolderChooser& examFolderChooserSlot()
{
    static CExamImExPort::FolderChooser chooser = [](HWND) {
        const QString folder = QFileDialog::getExistingDirectory(nullptr, QString(), QString(),
                                                                 QFileDialog::ShowDirsOnly);
        return folder.toStdWString();
    };
    return chooser;
}

std::wstring trimmedName(const std::wstring& text)
{
    return CString(text.c_str()).Trim().str();
}

} // namespace

CExamImExPort::FolderChooser CExamImExPort::SetFolderChooser(FolderChooser chooser)
{
    return std::exchange(examFolderChooserSlot(), std::move(chooser));
}

const CExamImExPort::FolderChooser& CExamImExPort::ExamFolderChooser()
{
    return examFolderChooserSlot();
}

CExamImExPort::CExamImExPort(CWnd* parent) : CCustomDialog(kTemplateId, parent)
{
    registerExamImExPortTemplate();
}

CExamImExPort::~CExamImExPort() = default;

int CExamImExPort::DoModal()
{
    CManageDllResourceState resources(PatientModule());
    return CCustomDialog::DoModal();
}

std::wstring CExamImExPort::FormatPatientName(const std::wstring& masterId, const std::wstring& lastName,
                                              const std::wstring& firstName)
{
    const std::wstring last = trimmedName(lastName);
    const std::wstring first = trimmedName(firstName);
    if (last.empty() && first.empty())
        return platform::wformat(L"(%s)", masterId.c_str());
    if (last.empty())
        return platform::wformat(L"%s(%s)", first.c_str(), masterId.c_str());
    if (first.empty())
        return platform::wformat(L"%s(%s)", last.c_str(), masterId.c_str());
    return platform::wformat(L"%s, %s(%s)", last.c_str(), first.c_str(), masterId.c_str());
}

void CExamImExPort::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kTreeId, m_tree);
    DDX_Control(exchange, kSourceId, m_source);
    DDX_Control(exchange, kDestinationId, m_destination);
    DDX_Control(exchange, kDeleteAllId, m_deleteAll);
    DDX_Control(exchange, kDeleteExamsId, m_deleteExams);
    DDX_Radio(exchange, kDateId, m_grouping);
}

BOOL CExamImExPort::OnInitDialog()
{
    m_title = GetStr("patient.importexportdlg.title");
    CCustomDialog::OnInitDialog();
    if (m_burner) {
        CStarDiscBurn::m_hParentWnd = GetSafeHwnd();
        m_burner->FindDevices();
        m_burner->SetExport(1);
        m_burner->m_queue = &m_queue;
    }
    m_deleteAll.SetCheck(BST_UNCHECKED);
    m_deleteExams.SetCheck(BST_UNCHECKED);
    m_tree.SetCheckOnSelect(1);
    // The operator's choice in either list reaches the dialog as the list's
    // selection change.
    for (auto [box, id] : {std::pair{&m_source, kSourceId}, std::pair{&m_destination, kDestinationId}})
        if (auto* combo = qobject_cast<QComboBox*>(box->widget())) {
            const UINT control = id;
            QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo, [this, control](int) {
                SendMessage(WM_COMMAND, (static_cast<WPARAM>(CBN_SELCHANGE) << 16) | control, 0);
            });
        }
    m_resizer.Init(GetSafeHwnd(), nullptr, kExamImExPortLayout, static_cast<int>(std::size(kExamImExPortLayout)), 0);
    CRect area = utilsOrvena::CalculateDialogRect();
    area.InflateRect(1, 1);
    MoveWindow(area.left, area.top, area.Width(), area.Height());
    if (SetSourceTables(0) == 1)
        FillTree();
    FillDriveLists();
    OnSourceChanged();
    SetTimer(kDriveTimerId, kDriveTimerElapse);
    return true;
}

BOOL CExamImExPort::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(static_cast<LPARAM>(wParam));
    const UINT code = HIWORD(static_cast<LPARAM>(wParam));
    switch (id) {
    case kDateId:
    case kPatientId:
        OnGroupingChanged(id == kDateId ? 0 : 1);
        return true;
    case kRunId:
        OnRun();
        return true;
    case kDeleteAllId:
        if (m_deleteAll.GetCheck() == BST_CHECKED)
            m_deleteExams.SetCheck(BST_UNCHECKED);
        return true;
    case kDeleteExamsId:
        if (m_deleteExams.GetCheck() == BST_CHECKED)
            m_deleteAll.SetCheck(BST_UNCHECKED);
        return true;
    case kSourceId:
    case kDestinationId:
        if (code != CBN_SELCHANGE)
            break;
        if (id == kSourceId)
            OnSourceChanged();
        else
            OnDestinationChanged();
        return true;
    default:
        break;
    }
    return CCustomDialog::OnCommand(wParam, lParam);
}

BOOL CExamImExPort::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kTreeId && header->code == NM_CLICK) {
        CPoint point(platform::gui::lastCursorPos());
        m_tree.ScreenToClient(&point);
        UINT flags = 0;
        if (HTREEITEM item = m_tree.HitTest(point, &flags);
            item && (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON))) {
            // The check box toggles after the click: the mark is read then.
            PostMessage(kCheckStateMessage, m_tree.ItemHasChildren(item) ? 1 : 0, reinterpret_cast<LPARAM>(item));
        }
        return true;
    }
    return CCustomDialog::OnNotify(wParam, lParam, result);
}

LRESULT CExamImExPort::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kCheckStateMessage) {
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        if (item)
            m_tree.CheckState(item, m_tree.GetCheck(item));
        return 0;
    }
    return CCustomDialog::WindowProc(message, wParam, lParam);
}

void CExamImExPort::OnTimer(std::uintptr_t id)
{
    if (id == kDriveTimerId && !m_busy)
        RefreshDrives();
    CCustomDialog::OnTimer(id);
}

void CExamImExPort::OnDestroy()
{
    KillTimer(kDriveTimerId);
    if (m_burner && m_burner->m_queue == &m_queue)
        m_burner->m_queue = nullptr;
    m_tree.DeleteAllItems();
    m_months.clear();
    m_sourceTables = {};
    m_destinationTables = {};
    m_importTables = {};
    m_exportTables = {};
    m_queue.ClearQueue();
    CCustomDialog::OnDestroy();
}
