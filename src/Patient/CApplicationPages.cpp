/*
 * Gives each visible application a page and swaps the pages in the host as the selection changes.
 * Build() fills the list and stores each page's address in its entry, so it has to run before the
 * other methods can find a page. SelectApplication() creates the window if needed, loads the page
 * and shows it; LeaveApplication() hides and saves it. m_pages owns the pages, while the list
 * holds plain addresses, which are good only as long as this object lives.
 */
#include "Patient/CApplicationPages.h"

#include "Patient/CGYNPage.h"
#include "Patient/COBPage.h"
#include "Patient/COtherPage.h"
#include "Patient/CPreclinicalPage.h"
#include "Presets/PresetLists.h"
#include "commonui/LocalizedText.h"
#include "foundation/CEntity.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/ComboBoxMessages.h"

CApplicationPages::CApplicationPages() = default;

// Defined here because destroying the unique_ptrs needs the full page type, which the header only
// declares.
CApplicationPages::~CApplicationPages() = default;

std::unique_ptr<IApplicationPage> CApplicationPages::CreatePage(const CApplication& application)
{
    if (application.isOb())
        return std::make_unique<COBPage>();
    if (application.isGyn())
        return std::make_unique<CGYNPage>();
    if (application.isStandard())
        return std::make_unique<COtherPage>(application.getId());
    if (application.isPreclinical())
        return std::make_unique<CPreclinicalPage>();
    // An application of none of the kinds above gets the same page as a standard one, told apart
    // by its id.
    return std::make_unique<COtherPage>(application.getId());
}

void CApplicationPages::Build(CComboBox& applications, const Visibility& visible)
{
    for (int number = firstClinicalApp; number <= lastClinicalApp; ++number) {
        const auto id = static_cast<clinicalApps>(number);
        if (!(visible ? visible(id) : PresetUtility::IsApplicationVisible(id)))
            continue;
        const CApplication application(id);
        // The index comes from AddString() rather than a counter, since a sorted list may insert
        // the entry elsewhere.
        const int entry = applications.AddString(TranslateStr(CString(application.getName())).str().c_str());
        // Growing the vector moves the pointers, not the pages, so addresses already stored in the
        // list stay valid.
        m_pages.push_back(CreatePage(application));
        // The entry's data holds the page's address, pointer-wide.
        applications.SetItemData(entry, reinterpret_cast<std::uintptr_t>(m_pages.back().get()));
    }
}

IApplicationPage* CApplicationPages::PageOf(const CComboBox& applications, int index)
{
    if (index < 0 || index >= applications.GetCount())
        return nullptr;
    return reinterpret_cast<IApplicationPage*>(static_cast<std::uintptr_t>(applications.GetItemData(index)));
}

void CApplicationPages::SelectApplication(CWnd& host, CComboBox& applications, int index, CEntity& patient,
                                          CEntity& study)
{
    // In an empty list index 0 is out of range too; PageOf() then returns null and m_current stays
    // as it was.
    if (index < 0 || index >= applications.GetCount())
        index = 0;
    IApplicationPage* page = PageOf(applications, index);
    if (!page)
        return;
    if (!page->GetSafeHwnd()) {
        if (!m_placeholder)
            if (CWnd* found = host.GetDlgItem(kPlaceholderId))
                m_placeholder = found->GetSafeHwnd();
        page->CreatePage(&host);
        CWnd* placeholder = m_placeholder ? CWnd::FromHandle(m_placeholder) : nullptr;
        if (placeholder && page->GetSafeHwnd()) {
            const CRect slot = placeholder->GetWindowPlacementRect();
            page->SetDlgCtrlID(kPlaceholderId);
            page->SetWindowPos(placeholder, slot.left, slot.top, slot.Width(), slot.Height(), SWP_NOACTIVATE);
            placeholder->ShowWindow(SW_HIDE);
        }
    }
    // Loaded before it is shown, so the page does not appear with the previous records.
    page->Load(patient, study);
    page->ShowWindow(SW_SHOW);
    m_current = index;
    // Also moves the list to entry 0 when the index asked for was out of range.
    if (applications.GetCurSel() != index)
        applications.SetCurSel(index);
}

void CApplicationPages::LeaveApplication(CComboBox& applications, int index, int next, CEntity& patient,
                                         CEntity& study)
{
    IApplicationPage* page = PageOf(applications, index);
    if (!page)
        return;
    // With index equal to next the page stays visible but is still saved below.
    if (index != next)
        page->ShowWindow(SW_HIDE);
    if (patient.IsValid() && study.IsValid())
        page->Save(patient, study);
}
