#pragma once

#include "platform/CString.h"
#include "widgets/CCustomDialog.h"

// The tutorial's author dialog: author, title and description of the video,
// remembered in the profile from one confirmed take to the next.
class CLessoraDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 11;
    static constexpr int kAuthorId = 2040;
    static constexpr int kTitleId = 2041;
    static constexpr int kDescriptionId = 2042;
    static constexpr int kClearAllId = 2043;

    explicit CLessoraDlg(CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_author;
    CString m_description;
    CString m_title;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnClearAll();
};
