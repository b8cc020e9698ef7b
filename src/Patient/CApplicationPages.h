#pragma once

#include "Presets/CApplication.h"
#include "platform/Message.h"

#include <functional>
#include <memory>
#include <vector>

class CComboBox;
class CEntity;
class CWnd;
class IApplicationPage;

// The application pages of the patient create dialog: one page per
// visible application, its address the item data of the application's
// entry in the dialog's application list. A page's window is made on its
// first show, in the place of the dialog's placeholder; it is loaded on
// every show and saved when it is left.
class CApplicationPages {
public:
    static constexpr int kPlaceholderId = 1025;
    using Visibility = std::function<bool(clinicalApps)>;

    CApplicationPages();
    ~CApplicationPages();
    CApplicationPages(const CApplicationPages&) = delete;
    CApplicationPages& operator=(const CApplicationPages&) = delete;

    // The page of the application's kind: obstetric, gynaecological,
    // standard, preclinical, else the page of the other applications.
    static std::unique_ptr<IApplicationPage> CreatePage(const CApplication& application);

    // Adds the visible applications 1 to 42 to the list with a page each;
    // without a visibility the presets decide.
    void Build(CComboBox& applications, const Visibility& visible = {});
    // Shows the page of the entry (the first entry's when there is none
    // at the index) in the host, loaded from the records.
    void SelectApplication(CWnd& host, CComboBox& applications, int index, CEntity& patient, CEntity& study);
    // Hides the entry's page when another comes, and saves it when both
    // records hold an element.
    void LeaveApplication(CComboBox& applications, int index, int next, CEntity& patient, CEntity& study);
    // The index of the page shown, -1 before the first.
    int GetCurrent() const { return m_current; }
    static IApplicationPage* PageOf(const CComboBox& applications, int index);

private:
    std::vector<std::unique_ptr<IApplicationPage>> m_pages;
    int m_current = -1;
    // The host's placeholder, found before the first page takes its id.
    HWND m_placeholder = nullptr;
};
