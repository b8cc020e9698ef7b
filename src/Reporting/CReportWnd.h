#pragma once

#include "Reporting/CReportPageWnd.h"
#include "foundation/CEntity.h"
#include "platform/CString.h"
#include "platform/gui/CWnd.h"

#include <memory>
#include <vector>

class IReportScreen;

// Document types.
inline constexpr int kReportMasterTemplate = 1;
inline constexpr int kReportUserTemplate = 2;
inline constexpr int kReportDocument = 3;

// One report document: a hidden child window of the report screen with its
// pages, one shown at a time, and the measurement-template pages that the
// measurement sections copy. It owns both. GUI thread.
class CReportWnd : public CWnd {
public:
    // The page kind that always goes at the end.
    static constexpr int kCommentPage = 6;

    // The screen may be null: the report then has no patient.
    CReportWnd(const COLORREF colours[4], IReportScreen* screen = nullptr);
    ~CReportWnd() override;

    // False when the report has a window or it cannot be made.
    BOOL CreateReport(const CString& name, int type, int appID, int id, CWnd* parent);
    const CString& GetName() const { return m_name; }
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    int GetAppID() const { return m_appID; }
    int GetID() const { return m_id; }

    // A page of that kind for this report, null for a kind it cannot make
    // (logged).
    virtual std::unique_ptr<CReportPageWnd> CreatePage(int kind);
    CReportPageWnd* AddPage(int kind);
    // Inserts a page so that it becomes the page at the index; an index
    // outside the pages is taken as the last page's, and comment pages are
    // appended. Null (logged) when the page cannot be made.
    CReportPageWnd* InsertPage(int kind, int index);
    void RemovePage(int index);
    CReportPageWnd* GetPage(int index) const;
    // With all, every page; else those not marked as added or temporary.
    int GetPageCount(int all) const;

    // Measurement-template pages.
    CReportPageWnd* AddTemplate(int kind);
    CReportPageWnd* GetTemplate(int index) const;
    int GetTemplateCount() const { return static_cast<int>(m_templates.size()); }

    // The first control of the pages, in page order, whose tag is exactly
    // the text; null when none.
    _controlData* GetControl(const wchar_t* tag) const;
    // Every page's ReplaceTag in page order; true when any holds the tag.
    BOOL ReplaceTag(const CString& tag, const CString& value, int asTooltip);
    // A copy of the patient record from the report screen; empty without one.
    CEntity GetPatientEntity() const;

    const COLORREF* GetColours() const { return m_colours; }

private:
    std::unique_ptr<CReportPageWnd> MakePage(int kind);
    CReportPageWnd* AppendPage(std::vector<std::unique_ptr<CReportPageWnd>>& pages, int kind);
    static CReportPageWnd* PageAt(const std::vector<std::unique_ptr<CReportPageWnd>>& pages, int index);

    COLORREF m_colours[4];
    IReportScreen* m_screen;
    CString m_name;
    int m_type = 0;
    int m_appID = 0;
    int m_id = 0;
    std::vector<std::unique_ptr<CReportPageWnd>> m_pages;
    std::vector<std::unique_ptr<CReportPageWnd>> m_templates;
};
