#include "console/TouchPanelWorksheet.h"

#include "Presets/CApplication.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CPreset.h"
#include "Presets/PresetAssignment.h"
#include "actions/ActionState.h"
#include "actions/ActionStateInfo.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/OrvenaParams.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "platform/gui/AppMainWindow.h"
#include "sysutil/sysutil.h"
#include "widgets/print/CQPrint.h"
#include "widgets/CXListCtrl.h"

#include <algorithm>

namespace {

constexpr int kWorksheetKeyboardPanel = 3;
constexpr int kDefaultTextButtonStyle = 9;
constexpr int kScrollDownStyle = 14;
constexpr int kScrollUpStyle = 13;
constexpr int kButtonsFromRight = 240;
constexpr int kWorksheetCloseButtonRoom = 35;
constexpr int kReviewPending = 1;
constexpr int kReviewed = 2;

const TouchPanelRegistration g_worksheetRegistration(CTouchPanelWorksheet::kPanelType,
                                                     &MakeTouchPage<CTouchPanelWorksheet>);

CModeVariableCollection* worksheetModes()
{
    return CConsole::GetParams().modeVariables;
}

void sendToMainWindow(WPARAM code)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_APP + 2, code, 0);
}

} // namespace

CTouchPanelWorksheet::CTouchPanelWorksheet()
{
    m_presetSource = worksheetModes();
    if (m_presetSource) {
        m_presetSource->AddConsumer(this);
        UpdateButtonLabel(m_presetSource->GetAppID());
    }
}

CTouchPanelWorksheet::~CTouchPanelWorksheet()
{
    Reset();
    if (m_presetSource)
        m_presetSource->RemoveConsumer(this);
}

void CTouchPanelWorksheet::serialize(CWnd* parent, const kvzXMLNode& element)
{
    CTouchPanel::serialize(parent, element);
    m_props.grid.SetGrid(1, 1);
    CRect client;
    GetClientRect(&client);
    m_listArea = CRect(client.left + 10, 45, client.right - 10, client.bottom - 10);
    const int textStyle =
        element.getChildByName(L"Buttons", false).getAttributeInt(L"style", kDefaultTextButtonStyle);
    if (!m_scrollDown)
        createButtons(textStyle);
}

void CTouchPanelWorksheet::createButtons(int textStyle)
{
    CRect client;
    GetClientRect(&client);
    const int right = client.right - kButtonsFromRight - (ShowHideBtn() ? kWorksheetCloseButtonRoom : 0);
    struct Made {
        ButtonPtr& button;
        UINT id;
        int left;
        int right;
        int style;
        const wchar_t* caption;
    };
    const Made made[] = {
        {m_scrollDown, kScrollDownId, right - 50, right, kScrollDownStyle, L""},
        {m_scrollUp, kScrollUpId, right - 105, right - 55, kScrollUpStyle, L""},
        {m_report, kReportId, right - 210, right - 120, textStyle, L"Report"},
        {m_print, kPrintId, right - 315, right - 225, textStyle, L"Print"},
        {m_allNegative, kAllNegativeId, right - 460, right - 330, textStyle, L"All Negative"},
    };
    for (const Made& m : made) {
        m.button.reset(new CTouchButton);
        m.button->SetType(CRoundButton2::Push);
        m.button->Create(m.caption, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                         CRect(m.left, 2, m.right, 32), this, m.id);
        m.button->SetStyle(m.style);
    }
}

CTouchButton* CTouchPanelWorksheet::GetPageButton(UINT id) const
{
    for (const ButtonPtr* button : {&m_scrollDown, &m_scrollUp, &m_report, &m_print, &m_allNegative})
        if (*button && static_cast<UINT>((*button)->GetDlgCtrlID()) == id)
            return button->get();
    return nullptr;
}

void CTouchPanelWorksheet::Show(int show, bool force, CBitmap* background, bool notify)
{
    if (worksheetModes()) {
        if (show) {
            m_study.close();
            m_schema.close();
            m_template = kvzXMLNode();
            if (sysutil::GetProfileIntW(L"Settings\\Patient", L"ForceWorksheetReview", 0) == kReviewPending)
                sysutil::WriteProfileInt(L"Settings\\Patient", L"ForceWorksheetReview", kReviewed);
            m_templatePath = utilsOrvena::GetProtocolFile(L"worksheet.xml").str();
            Load();
            OnPageChange();
        } else {
            Store();
            hideKeyboard();
            if (CXListCtrl* list = currentList())
                list->Cleanup();
        }
    }
    CTouchPanel::Show(show, force, background, notify);
}

void CTouchPanelWorksheet::hideKeyboard() const
{
    CTouchOverlay* overlay = CTouchOverlay::peekInstance();
    if (!overlay)
        return;
    if (CTouchPanel* keyboard = overlay->FindPanel(kWorksheetKeyboardPanel, overlay->GetSafeHwnd()))
        keyboard->Show(0, false, nullptr, true);
}

void CTouchPanelWorksheet::Load()
{
    Reset();
    if (prepareTemplate())
        for (kvzXMLNode section = m_template.getFirstChild(); section.isValid(); ++section)
            AddSection(section);
    DeleteItems();
    for (std::size_t i = 0; i < m_lists.size(); ++i)
        AddItem(static_cast<int>(i), GridInfo(), m_props.defaultButtonType, m_props.defaultButtonStyle, CString(),
                CString(), CString());
}

void CTouchPanelWorksheet::Reset()
{
    for (const auto& list : m_lists) {
        list->DeleteAllItems();
        list->DestroyWindow();
    }
    m_lists.clear();
    m_sectionNames.clear();
    m_optionLists.clear();
    m_cellElements.clear();
    m_study.close();
    m_schema.close();
    m_template = kvzXMLNode();
    m_currentPage = 0;
    m_shownList = 0;
}

void CTouchPanelWorksheet::Store()
{
    for (const auto& list : m_lists)
        list->FinishEditing();
    if (!m_modified || !m_study.isDocumentOpen())
        return;
    saveWorksheet(studyFile());
    m_modified = false;
    Share(true);
    sendToMainWindow(kStudySavedCode);
}

void CTouchPanelWorksheet::OnPageChanging()
{
    if (CXListCtrl* list = currentList())
        list->FinishEditing();
}

void CTouchPanelWorksheet::OnPageChange()
{
    UpdatePageButtons();
    CXListCtrl* current = currentList();
    if (current) {
        hideKeyboard();
        CXListCtrl* shown = m_shownList < static_cast<int>(m_lists.size()) ? m_lists[m_shownList].get() : nullptr;
        if (m_currentPage != m_shownList && shown && shown->GetSafeHwnd() && current->GetSafeHwnd()) {
            shown->ShowWindow(SW_HIDE);
            current->ShowWindow(SW_SHOWNA);
            m_shownList = m_currentPage;
        } else if (m_currentPage == 0) {
            current->ShowWindow(SW_SHOWNA);
        }
    }
    const bool overflow = current && current->GetItemCount() > current->GetCountPerPage();
    for (const ButtonPtr* button : {&m_scrollDown, &m_scrollUp})
        if (*button)
            (*button)->EnableWindow(overflow);
}

CXListCtrl* CTouchPanelWorksheet::currentList() const
{
    if (m_currentPage < 0 || m_currentPage >= static_cast<int>(m_lists.size()))
        return nullptr;
    return m_lists[m_currentPage].get();
}

LRESULT CTouchPanelWorksheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    if (m_lists.empty())
        return result;
    const auto sender = reinterpret_cast<HWND>(lParam);
    const auto is = [&](const ButtonPtr& button) { return sender && button && button->GetSafeHwnd() == sender; };
    if (is(m_scrollUp)) {
        scroll(-1);
    } else if (is(m_scrollDown)) {
        scroll(1);
    } else if (is(m_report)) {
        Store();
        sendToMainWindow(kReportCode);
    } else if (is(m_print)) {
        Store();
        sendToMainWindow(kPrintCode);
    } else if (is(m_allNegative)) {
        SetDefaults();
    }
    return result;
}

void CTouchPanelWorksheet::scroll(int direction)
{
    CXListCtrl* list = currentList();
    if (!list)
        return;
    const int rows = std::max(list->GetCountPerPage() - 1, 0);
    list->SendMessage(LVM_SCROLL, 0, static_cast<LPARAM>(direction * rows * list->RowHeight()));
}

void CTouchPanelWorksheet::OnChangePreset(const PresetUtility::PresetAssignment& assignment)
{
    UpdateButtonLabel(assignment.getPreset().getApplicationId());
}

void CTouchPanelWorksheet::UpdateButtonLabel(int applicationId)
{
    const std::wstring name = CApplication(static_cast<clinicalApps>(applicationId)).getName();
    m_hasTemplate = false;
    kvzXMLFile templates;
    if (templates.open(utilsOrvena::GetProtocolFile(L"worksheet.xml").str(), false)) {
        for (kvzXMLNode child = templates.getRootElement().getFirstChild(); child.isValid(); ++child)
            if (child.hasAttribute(L"name") && child.getAttribute(L"name", L"") == name) {
                m_hasTemplate = true;
                break;
            }
    }
    const CString label =
        GetStr(m_hasTemplate ? "touchscreen.buttonlabels.worksheet" : "touchscreen.buttonlabels.report");
    ActionState::Signal(ActionStateInfo(L"Worksheet", ActionStateText), label.str().c_str(), L"");
}

bool CTouchPanelWorksheet::Print(CQPrint& print)
{
    print.SetTableHorLine(1);
    print.SetTableVerLine(1);
    print.SetTableBorderLine(1);
    if (m_lists.empty()) {
        m_templatePath = utilsOrvena::GetProtocolFile(L"worksheet.xml").str();
        Load();
    }
    bool first = true;
    for (const auto& list : m_lists) {
        if (!list->GetSafeHwnd())
            continue;
        if (!first)
            print.NewPage();
        print.PrintXList(*list);
        first = false;
    }
    return true;
}
