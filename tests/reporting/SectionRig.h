#pragma once

#include "MeasurementControlRig.h"

#include "Reporting/IReportScreen.h"

#include <algorithm>
#include <string>
#include <vector>

// The patient record a report shows.
class SectionPatientScreen : public IReportScreen {
public:
    CEntity GetPatientEntity() const override { return patient; }
    CEntity patient{L"patient"};
};

// A report of an application over the rig's measurements, with one shown
// page, a template page and a patient screen.
struct SectionReport {
    SectionReport(MeasurementControlRig& r, int appId) : rig(r), report(kRigColours, &screen)
    {
        report.CreateReport(L"Section", kReportDocument, appId, 1, &r.rig.screen);
        report.ShowWindow(SW_SHOW);
        page = report.AddPage(0);
        page->ShowWindow(SW_SHOW);
        report.AddTemplate(0);
    }
    void generate(int appId, int mode) { rig.control.Generate(&report, appId, mode); }

    // A label the template put there, tagged and showing its tag.
    void tagged(const wchar_t* tag, int top, CReportPageWnd* on = nullptr)
    {
        (on ? on : page)->AddStatic(top, CRect(600, top, 700, top + 20), tag, tag, L"", 0, 0, 0, 0, 1);
    }
    std::vector<const _controlData*> all(CReportPageWnd* on = nullptr) const
    {
        std::vector<const _controlData*> found;
        CReportPageWnd* p = on ? on : page;
        for (int i = 0; i < p->GetControlCount(); ++i)
            found.push_back(p->GetControl(i));
        return found;
    }
    // The labels without a tag (titles and headings) that read the text.
    std::vector<const _controlData*> titled(const std::wstring& text, CReportPageWnd* on = nullptr) const
    {
        std::vector<const _controlData*> found;
        for (const _controlData* control : all(on))
            if (control->type == eReportStatic && control->tag.IsEmpty() &&
                CReportPageWnd::GetControlText(*control).str() == text)
                found.push_back(control);
        return found;
    }
    // The texts of the untagged labels and of the row names, top to bottom,
    // left to right.
    std::vector<std::wstring> lines(CReportPageWnd* on = nullptr) const
    {
        std::vector<const _controlData*> shown;
        for (const _controlData* control : all(on))
            if (control->type == eReportStatic && control->rect.top >= 0 && control->id >= 500 &&
                (control->tag.IsEmpty() || control->tag.str() == L"[mmt_name]" || control->tag.str() == L"[rap]"))
                shown.push_back(control);
        std::stable_sort(shown.begin(), shown.end(), [](const _controlData* a, const _controlData* b) {
            return a->rect.top != b->rect.top ? a->rect.top < b->rect.top : a->rect.left < b->rect.left;
        });
        std::vector<std::wstring> texts;
        for (const _controlData* control : shown)
            texts.push_back(CReportPageWnd::GetControlText(*control).str());
        return texts;
    }
    // The row-name label reading the text; null when none.
    const _controlData* named(const std::wstring& text, CReportPageWnd* on = nullptr) const
    {
        for (const _controlData* control : all(on))
            if (control->tag.str() == L"[mmt_name]" && CReportPageWnd::GetControlText(*control).str() == text)
                return control;
        return nullptr;
    }

    MeasurementControlRig& rig;
    SectionPatientScreen screen;
    CReportWnd report;
    CReportPageWnd* page = nullptr;
};
