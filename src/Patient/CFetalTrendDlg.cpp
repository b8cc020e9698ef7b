#include "Patient/CFetalTrendDlg.h"

#include "Measurements/CMeasurementCollection.h"
#include "Patient/CFetalTrendExamDateDlg.h"
#include "Patient/CStudyLUT.h"
#include "Patient/FetalTrendExams.h"
#include "Patient/FetalTrendMeasurements.h"
#include "Patient/Patient.h"
#include "Patient/PatientFolders.h"
#include "Patient/PatientModule.h"
#include "Presets/CXMLSettings.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/SysColor.h"
#include "widgets/CManageDllResourceState.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>

namespace {

using FetalTrend = CFetalTrendDlg;

constexpr const wchar_t* kDefaultEFWFormula = L"OBSTETRICS_EFW_HADLOCK_AC_BPD_FL";
constexpr const wchar_t* kImportedExamType = L"OB 1st Trimester";

void registerFetalTrendTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr DWORD kList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                LVS_OWNERDATA;
        DialogTemplate dialog;
        dialog.cx = 451;
        dialog.cy = 242;
        dialog.fontName = L"Arial";
        dialog.pointSize = 9;
        dialog.items = {
            {L"SysListView32", L"", FetalTrend::kExamsListId, 7, 24, 200, 190, kList},
            {L"Button", L"&Add", FetalTrend::kAddId, 7, 221, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"&Remove", FetalTrend::kRemoveId, 62, 221, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"Previous Exam", FetalTrend::kGroupId, 214, 20, 230, 150, WS_VISIBLE | BS_GROUPBOX},
            {L"SysTabControl32", L"", FetalTrend::kTabsId, 220, 32, 218, 16, WS_VISIBLE | WS_TABSTOP},
            {L"SysListView32", L"", FetalTrend::kMeasurementsListId, 220, 50, 218, 114, kList},
            {L"Static", L"Measurement Value", FetalTrend::kValueLabelId, 214, 178, 70, 10, WS_VISIBLE},
            {L"Edit", L"", FetalTrend::kValueId, 286, 176, 60, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {L"Static", L"Measurement Unit", FetalTrend::kUnitLabelId, 214, 194, 70, 10, WS_VISIBLE},
            {L"ComboBox", L"", FetalTrend::kUnitId, 286, 192, 60, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
            {L"Button", L"Set Measurement", FetalTrend::kSetId, 354, 176, 70, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"Close", IDOK, 394, 221, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {L"Button", L"Cancel", IDCANCEL, 338, 221, 50, 14, WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(PatientModule(), FetalTrend::kTemplateId, std::move(dialog));
    });
}

constexpr CResizer::CBorder trendBorder(int type, int ref, int edge)
{
    return {type, ref, edge};
}

constexpr CResizer::CBorderInfo trendRow(int id, CResizer::CBorder left, CResizer::CBorder top,
                                         CResizer::CBorder right, CResizer::CBorder bottom)
{
    return {id, left, top, right, bottom};
}

// The border records of the buttons, the exam group and the value row.
constexpr CResizer::CBorderInfo addRemoveRow(int id)
{
    return trendRow(id, trendBorder(1, FetalTrend::kExamsListId, 3), trendBorder(1, 0, 4), trendBorder(3, 0, 3),
                    trendBorder(4, 0, 2));
}
constexpr CResizer::CBorderInfo previousExamRow(int id)
{
    return trendRow(id, trendBorder(2, FetalTrend::kExamsListId, 3), trendBorder(1, 0, 2), trendBorder(1, 0, 3),
                    trendBorder(1, 0, 4));
}
constexpr CResizer::CBorderInfo valueRow(int id)
{
    return trendRow(id, trendBorder(1, 0, 3), trendBorder(1, 0, 2), trendBorder(3, 0, 3), trendBorder(4, 0, 2));
}
constexpr CResizer::CBorderInfo closeRow(int id)
{
    return trendRow(id, trendBorder(1, 0, 3), trendBorder(1, 0, 4), trendBorder(3, 0, 3), trendBorder(4, 0, 2));
}

constexpr std::array<CResizer::CBorderInfo, 13> kFetalTrendLayout = {{
    trendRow(FetalTrend::kExamsListId, trendBorder(1, 0, 1), trendBorder(1, 0, 2), trendBorder(2, 0, 3),
             trendBorder(1, 0, 4)),
    addRemoveRow(FetalTrend::kAddId),
    addRemoveRow(FetalTrend::kRemoveId),
    previousExamRow(FetalTrend::kGroupId),
    previousExamRow(FetalTrend::kTabsId),
    previousExamRow(FetalTrend::kMeasurementsListId),
    valueRow(FetalTrend::kValueLabelId),
    valueRow(FetalTrend::kValueId),
    valueRow(FetalTrend::kUnitLabelId),
    valueRow(FetalTrend::kUnitId),
    valueRow(FetalTrend::kSetId),
    closeRow(IDCANCEL),
    closeRow(IDOK),
}};

// The exam's study document; a file that does not load is an empty
// imported exam.
void openExam(kvzXMLFile& document, const std::wstring& path)
{
    if (document.open(path, false) && document.getRootElement().isValid())
        return;
    document.newDocument(L"study", false);
    document.getRootElement().setAttribute(L"imported", L"true");
}

void replaceChild(kvzXMLNode& root, const wchar_t* name)
{
    while (root.getChildByName(name, false).isValid())
        root.removeChildByName(name);
}

} // namespace

LRESULT CFetalTrendDlg::CTrendList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CDynamicListCtrl::WindowProc(message, wParam, lParam);
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (message == OCM_NOTIFY && header && header->code == LVN_ITEMCHANGED && onItemChanged)
        onItemChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
    return result;
}

CFetalTrendDlg::CFetalTrendDlg(CEntity* study, int fetuses, CWnd* parent)
    : CCustomDialog(kTemplateId, parent), m_study(study), m_fetuses(std::max(fetuses, 1))
{
    registerFetalTrendTemplate();
}

CFetalTrendDlg::~CFetalTrendDlg() = default;

int CFetalTrendDlg::DoModal()
{
    CManageDllResourceState resources(PatientModule());
    return CCustomDialog::DoModal();
}

void CFetalTrendDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kExamsListId, m_exams);
    DDX_Control(exchange, kMeasurementsListId, m_measurements);
    DDX_Control(exchange, kTabsId, m_tabs);
    DDX_Control(exchange, kUnitId, m_units);
    DDX_Control(exchange, kValueId, m_valueEdit);
    CString value(m_value);
    DDX_Text(exchange, kValueId, value);
    m_value = value.str();
}

BOOL CFetalTrendDlg::OnInitDialog()
{
    m_title = L"FETAL TRENDING";
    m_efwId = CXMLSettings::GetAuthorTableValue(CString(L"OB_EFW_ID"), CString(L"")).str();
    if (m_efwId.empty())
        m_efwId = kDefaultEFWFormula;
    CCustomDialog::OnInitDialog();

    m_resizer.Init(GetSafeHwnd(), nullptr, kFetalTrendLayout.data(), static_cast<int>(kFetalTrendLayout.size()), 0);
    const CRect area = utilsOrvena::CalculateDialogRect();
    MoveWindow(area.left - 1, area.top - 1, area.Width() + 2, area.Height() + 2);

    for (int fetus = 0; fetus < m_fetuses; ++fetus)
        m_tabs.InsertItem(fetus, platform::wformat(L"Fetus %c", static_cast<wchar_t>(L'A' + fetus)));

    m_exams.onItemChanged = [this](const NMLISTVIEW& change) { examChanged(change); };
    m_measurements.onItemChanged = [this](const NMLISTVIEW& change) {
        if (!m_ready || change.iItem < 0)
            return;
        updateControls();
        updateValueField();
    };

    m_examsProvider = std::make_shared<CExamsProvider>();
    m_examsProvider->SetPatientFolder(
        m_study ? utilsOrvena::GetPatientPath(m_study->GetPath().c_str()).str() : std::wstring());
    m_exams.SetCustomizer(new CExamsCustomizer);
    m_exams.SetProvider(m_examsProvider);
    m_exams.OnDataChanged(-1);
    m_exams.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    m_measurementsProvider = std::make_shared<CMeasurementsProvider>();
    m_measurements.SetCustomizer(new CMeasurementsCustomizer);
    m_measurements.SetProvider(m_measurementsProvider);
    m_measurements.OnDataChanged(-1);
    updateControls();

    // The current study's values stay aside until the dialog closes.
    pushEmptyStudy(false);

    if (CWnd* label = GetDlgItem(kUnitLabelId))
        label->EnableWindow(false);
    m_units.EnableWindow(false);
    m_gaRow = findMeasurementRow(L"GA");
    m_efwRow = findMeasurementRow(L"EFW");
    m_ready = true;
    loadSelectedExam();
    return true;
}

int CFetalTrendDlg::findMeasurementRow(const wchar_t* name) const
{
    for (int row = 0; row < m_measurementsProvider->GetCount(); ++row) {
        if (m_measurementsProvider->GetValue(row, 0).text() == name)
            return row;
    }
    return -1;
}

int CFetalTrendDlg::selectedExam() const
{
    return m_exams.GetSafeHwnd() ? m_exams.GetNextItem(-1, LVNI_SELECTED) : -1;
}

int CFetalTrendDlg::selectedMeasurement() const
{
    return m_measurements.GetSafeHwnd() ? m_measurements.GetNextItem(-1, LVNI_SELECTED) : -1;
}

bool CFetalTrendDlg::IsEditable() const
{
    return m_examsProvider && CExamsProvider::IsEditable(m_examsProvider->GetExamPath(selectedExam()));
}

void CFetalTrendDlg::updateControls()
{
    const bool selected = selectedExam() >= 0;
    const bool editable = IsEditable();
    const bool editing = editable && selectedMeasurement() >= 0;
    for (int id : {kTabsId, kGroupId, kMeasurementsListId}) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(selected);
    }
    if (CWnd* remove = GetDlgItem(kRemoveId))
        remove->EnableWindow(editable);
    for (int id : {kValueLabelId, kValueId, kSetId}) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(editing);
    }
}

void CFetalTrendDlg::examChanged(const NMLISTVIEW& change)
{
    if (!m_ready || change.iItem < 0)
        return;
    // The exam left keeps what was typed for it, whichever of the two rows
    // the list tells of first.
    if (m_examsProvider->GetExamPath(selectedExam()) != m_loadedExam) {
        storeLoadedExam();
        loadSelectedExam();
    }
    updateControls();
}

void CFetalTrendDlg::loadSelectedExam()
{
    CMeasurementCollection* collection = CMeasurementCollection::getCollection();
    const std::wstring path = m_examsProvider->GetExamPath(selectedExam());
    if (!path.empty()) {
        kvzXMLFile document;
        openExam(document, path);
        const kvzXMLNode root = document.getRootElement();
        int ga = 0;
        if (root.isValid() && collection) {
            collection->popStudy();
            collection->pushStudy(root);
            m_loadedExam = path;
            ga = root.getChildByName(L"ob_info", false).getIntChild(L"ga", 0);
        }
        if (ga > 0) {
            m_measurementsProvider->SetValue(m_gaRow, CValue(ga, CValue::UNIT_DAYS));
            m_measurements.OnDataChanged(-1);
        }
    }
    showEFW();
    m_measurements.Invalidate();
    updateValueField();
}

void CFetalTrendDlg::showEFW()
{
    const CValue efw = ComputeEFW();
    if (efw.getValue() > 0) {
        m_measurementsProvider->SetValue(m_efwRow, efw);
        m_measurements.OnDataChanged(-1);
    }
}

void CFetalTrendDlg::pushEmptyStudy(bool popFirst)
{
    CMeasurementCollection* collection = CMeasurementCollection::getCollection();
    if (!collection)
        return;
    kvzXMLFile empty;
    empty.newDocument(L"study", false);
    if (popFirst)
        collection->popStudy();
    collection->pushStudy(empty.getRootElement());
    m_loadedExam.clear();
}

void CFetalTrendDlg::storeLoadedExam()
{
    CMeasurementCollection* collection = CMeasurementCollection::getCollection();
    const std::wstring path = m_loadedExam;
    if (!collection || !CExamsProvider::IsEditable(path))
        return;
    kvzXMLFile document;
    openExam(document, path);
    kvzXMLNode root = document.getRootElement();
    replaceChild(root, L"measurements");
    kvzXMLNode measurements = root.createElement(L"measurements", nullptr);
    collection->Store(measurements);
    int ga = 0;
    const kvzXMLNode gaValue = measurements.findElementByAttribute(L"mv", L"id", L"OB_GA", false);
    if (gaValue.isValid()) {
        ga = static_cast<int>(gaValue.getAttributeDouble(L"value", 0.0));
        kvzXMLNode removed = gaValue;
        removed.removeElement();
    }
    document.save(path.c_str());
    replaceChild(root, L"ob_info");
    kvzXMLNode obInfo = root.createElement(L"ob_info", nullptr);
    obInfo.setElementChild(L"ga", ga, true);
    document.save(path.c_str());
}

void CFetalTrendDlg::addExam()
{
    CFetalTrendExamDateDlg picker(this);
    if (picker.DoModal() != IDOK || !m_study)
        return;
    const COleDateTime day = picker.GetDate();
    const std::wstring patientFile = utilsOrvena::GetPatientPath(m_study->GetPath().c_str()).str();
    const CEntity patient(patientFile.c_str(), 0);
    const std::wstring folder =
        m_examsProvider->GetPatientFolder() + L"/" + StudyID(day, kImportedExamType);
    const auto duplicate = [this] {
        platform::gui::MessageBox(GetSafeHwnd(), GetStr("patient.fetaltrenddlg.duplicateExam").str(),
                                  utilsOrvena::GetProductName().str(), MB_OK | MB_ICONWARNING);
    };
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::path(folder), error)) {
        duplicate();
        return;
    }
    CEntity study = Patient::CreateStudy(patient, day, kImportedExamType);
    if (!study.IsValid())
        return;
    study.GetRoot().SetAttribute(L"imported", L"true");
    study.SetValue(L"exam_type", CEntityValue(kImportedExamType));
    study.SetValue(L"selected_application", CEntityValue(kImportedExamType));
    const std::shared_ptr<CStudyLUT> index = CStudyLUT::getInstance();
    if (!index || !index->AddRecord(patient, study, L"", false)) {
        duplicate();
        return;
    }
    study.Save();
    // What was typed for the exam shown is kept before its values go.
    storeLoadedExam();
    pushEmptyStudy(true);
    m_examsProvider->ReloadExams();
    m_exams.OnDataChanged(-1);
    updateControls();
    const COleDateTime picked(day.GetYear(), day.GetMonth(), day.GetDay(), 0, 0, 0);
    for (int exam = 0; exam < m_examsProvider->GetCount(); ++exam) {
        if (m_examsProvider->GetValue(exam, 0).date() == picked) {
            m_exams.SetItemState(exam, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            break;
        }
    }
    m_measurements.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (CWnd* value = GetDlgItem(kValueId))
        value->SetFocus();
}

void CFetalTrendDlg::removeExam()
{
    if (!IsEditable())
        return;
    const std::wstring path = m_examsProvider->GetExamPath(selectedExam());
    // Its values are not written back into the folder being removed.
    if (path == m_loadedExam)
        m_loadedExam.clear();
    Patient::DeleteStudy(path);
    m_examsProvider->ReloadExams();
    m_exams.OnDataChanged(-1);
    m_measurements.OnDataChanged(-1);
    updateControls();
}

void CFetalTrendDlg::tabChanged()
{
    m_measurementsProvider->SetFetus(m_tabs.GetCurSel());
    showEFW();
    m_measurements.OnDataChanged(-1);
    m_measurements.Invalidate();
    updateValueField();
}

BOOL CFetalTrendDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kAddId && code == BN_CLICKED) {
        addExam();
        return true;
    }
    if (id == kRemoveId && code == BN_CLICKED) {
        removeExam();
        return true;
    }
    if (id == kSetId && code == BN_CLICKED) {
        setMeasurement();
        return true;
    }
    if (id == kUnitId && code == CBN_SELCHANGE) {
        unitSelected();
        return true;
    }
    return CCustomDialog::OnCommand(wParam, lParam);
}

BOOL CFetalTrendDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && static_cast<int>(header->idFrom) == kTabsId && header->code == TCN_SELCHANGE) {
        tabChanged();
        return true;
    }
    return CCustomDialog::OnNotify(wParam, lParam, result);
}

BOOL CFetalTrendDlg::PreTranslateMessage(MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN)
        return CCustomDialog::PreTranslateMessage(msg);
    if (msg->hwnd == m_units.GetSafeHwnd()) {
        const int next = m_units.GetCurSel() + 1;
        if (next < m_units.GetCount()) {
            m_units.SetCurSel(next);
            unitSelected();
        }
        return true;
    }
    if (msg->hwnd == m_valueEdit.GetSafeHwnd()) {
        setMeasurement();
        const int next = selectedMeasurement() + 1;
        if (next > 0 && next < m_measurements.GetItemCount())
            m_measurements.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_valueEdit.SetSel(0, -1);
        return true;
    }
    return CCustomDialog::PreTranslateMessage(msg);
}

void CFetalTrendDlg::OnCtlColor(CDC* dc, CWnd* control, UINT type)
{
    CCustomDialog::OnCtlColor(dc, control, type);
    if (!dc || !control || control->GetClassName() != L"Static")
        return;
    CRect inner;
    CRect outer;
    control->GetWindowRect(&inner);
    GetWindowRect(&outer);
    if (inner.left < outer.left || inner.top < outer.top || inner.right > outer.right || inner.bottom > outer.bottom)
        return;
    dc->SetBkMode(TRANSPARENT);
    dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
}

void CFetalTrendDlg::OnDestroy()
{
    CCustomDialog::OnDestroy();
    // The lists go after this: their last selection notices must not store
    // the current study's values into the exam.
    m_ready = false;
    storeLoadedExam();
    if (CMeasurementCollection* collection = CMeasurementCollection::getCollection())
        collection->popStudy();
    m_loadedExam.clear();
    m_exams.SetProvider(nullptr);
    m_measurements.SetProvider(nullptr);
}
