#include "Reporting/CReportPageWnd.h"

#include "Reporting/CCustomCombo.h"
#include "Reporting/ReportControlFile.h"
#include "Reporting/ReportFileLists.h"
#include "foundation/kvzXMLNode.h"
#include "platform/CArchive.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CListCtrl.h"

#include <algorithm>
#include <optional>
#include <string>

void CReportPageWnd::serialize(bool load, CWnd* report, kvzXMLNode& page, ReportFileLists* lists)
{
    std::optional<ReportFileLists> ownLists;
    if (!load) {
        if (!lists)
            lists = &ownLists.emplace();
        page.setAttributeInt(L"type", m_pageType);
        if (m_mmtTemplate != 0)
            page.setAttributeInt(L"mmtTemplate", m_mmtTemplate);
        for (const auto& control : m_controls) {
            if (control->generated)
                continue;
            kvzXMLNode element = page.createElement(L"Control", nullptr);
            ReportControlFile::FromControl(*control).WriteXml(element, false, lists);
        }
        return;
    }
    CreateWnd(report);
    m_mmtTemplate = page.getAttributeInt(L"mmtTemplate", 0);
    if (!lists)
        lists = &ownLists.emplace(page.getRootElement());
    for (kvzXMLNode element = page.getFirstChild(); element.isValid(); element = element.getNextElement())
        AddFromFile(ReportControlFile::ReadXml(element, false, lists));
}

void CReportPageWnd::serialize(platform::CArchive& archive, CWnd* report, int* controlRoom)
{
    if (archive.IsStoring()) {
        archive.WriteInt32(m_mmtTemplate);
        std::vector<const _controlData*> saved;
        for (const auto& control : m_controls)
            if (!control->generated)
                saved.push_back(control.get());
        archive.WriteInt32(static_cast<std::int32_t>(saved.size()));
        for (const _controlData* control : saved)
            ReportControlFile::FromControl(*control).WriteArchive(archive);
        return;
    }
    m_mmtTemplate = archive.ReadInt32();
    const std::int32_t count = archive.ReadInt32();
    int room = controlRoom ? *controlRoom : ReportControlFile::kMaxControls;
    if (count > room)
        throw platform::CArchiveException("a report of more than " + std::to_string(ReportControlFile::kMaxControls) +
                                          " controls: the file is damaged");
    room -= std::max(count, 0);
    if (controlRoom)
        *controlRoom = room;
    CreateWnd(report);
    for (std::int32_t i = 0; i < count; ++i)
        AddFromFile(ReportControlFile::ReadArchive(archive));
}

bool CReportPageWnd::AddFromFile(ReportControlFile file)
{
    if (!file.FitToPage())
        return false;
    const _controlData& r = file.record;
    if (const int rate = file.HeartRate(); rate >= 0)
        SetReportHR(rate);
    switch (r.type) {
    case eReportEdit:
        return AddEdit(r.id, r.rect, file.caption, r.tag, r.tag2, r.editMode, r.align, r.readOnly, r.multiline, 0,
                       r.printSetting) != nullptr;
    case eReportStatic:
        return AddStatic(r.id, r.rect, file.caption, r.tag, r.tag2, r.editMode, r.fontSize, r.align, 0,
                         r.printSetting) != nullptr;
    case eReportCheckbox:
    case eReportRadio: {
        CButton* button = r.type == eReportCheckbox
                              ? AddCheckbox(r.id, r.rect, file.caption, r.tag, r.tag2, r.editMode, r.readOnly, 0,
                                            r.printSetting)
                              : AddRadio(r.id, r.rect, file.caption, r.tag, r.tag2, r.editMode, r.readOnly, 0,
                                         r.printSetting);
        if (button)
            button->SetCheck(file.check);
        return button != nullptr;
    }
    case eReportCombo: {
        CCustomCombo* combo =
            AddCombo(r.id, r.rect, r.tag, r.tag2, r.editMode, r.readOnly, r.dropList, 0, r.printSetting);
        if (!combo)
            return false;
        for (const auto& [text, data] : file.entries) {
            const int at = combo->AddString(text.str().c_str());
            combo->SetItemData(at, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(data)));
        }
        const int count = static_cast<int>(file.entries.size());
        combo->SetCurSel(file.selected < count ? file.selected : -1);
        return true;
    }
    case eReportList:
        return AddListbox(r.id, r.rect, r.tag, r.tag2, r.editMode, r.readOnly, 0, r.printSetting) != nullptr;
    case eReportChart:
        AddChart(r.id, r.rect, 0, r.printSetting);
        return true;
    case eReportButton:
        return AddButton(r.id, r.rect, file.caption, r.tag, r.tag2, r.editMode, 0, r.printSetting) != nullptr;
    case eReportLine:
        AddLine(r.rect.TopLeft(), r.rect.BottomRight(), 0, r.printSetting);
        return true;
    case eReportBitmap:
        return AddBitmap(r.id, r.rect, r.tag, 0, r.printSetting) != nullptr;
    default:
        return false;
    }
}
