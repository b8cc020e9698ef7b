// The worksheet's documents: the protocol's templates, the comparison schema
// and the study's worksheet and notes records.

#include "console/TouchPanelWorksheet.h"

#include "Measurements/CMeasurementCollection.h"
#include "Patient/Patient.h"
#include "Presets/CApplication.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CPreset.h"
#include "foundation/CEntity.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "commonui/utilsOrvena.h"
#include "console/OrvenaParams.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"

#include <cwchar>
#include <optional>

namespace {

const wchar_t* const kGeneralPreset = L"General";

std::wstring trimmedText(const std::wstring& text)
{
    CString copy(text);
    return copy.Trim().str();
}

kvzXMLNode findTemplate(const kvzXMLNode& parent, const std::wstring& application,
                        const std::optional<std::wstring>& preset)
{
    for (kvzXMLNode child = parent.getFirstChild(); child.isValid(); ++child)
        if (child.getName() == L"ExamTemplate" && child.getAttribute(L"name", L"") == application &&
            (!preset || child.getAttribute(L"preset", L"") == *preset))
            return child;
    return {};
}

// The template for the application and the preset's long name; one found
// under another preset is kept under "General".
kvzXMLNode chooseTemplate(const kvzXMLNode& root, const std::wstring& application, const std::wstring& preset)
{
    kvzXMLNode chosen = findTemplate(root, application, preset);
    if (chosen.isValid())
        return chosen;
    const std::size_t qualifier = preset.find(L" (");
    chosen = findTemplate(root, application, qualifier == std::wstring::npos ? std::wstring() : preset.substr(0, qualifier));
    if (chosen.isValid())
        return chosen;
    chosen = findTemplate(root, application, std::nullopt);
    if (chosen.isValid())
        chosen.setAttribute(L"preset", kGeneralPreset);
    return chosen;
}

// Whole-number attribute text as a query's number comparison reads it.
std::optional<int> attributeNumber(const CEntity& record, const wchar_t* name)
{
    if (!record.HasAttribute(name))
        return std::nullopt;
    const std::wstring text = trimmedText(record.GetAttribute(name, L""));
    if (text.empty())
        return std::nullopt;
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.c_str(), &end, 10);
    if (*end != L'\0')
        return std::nullopt;
    return static_cast<int>(value);
}

// A record without a fetus, or with the "none" fetus, belongs to every
// application that has no fetuses.
bool withoutFetus(const CEntity& record)
{
    if (!record.HasAttribute(L"fetus"))
        return true;
    const std::wstring fetus = record.GetAttribute(L"fetus", L"");
    return fetus == L"-1" || fetus.empty();
}

// The records are told apart by comparing their attributes, never by
// building a query from the application's name, which may hold quotes.
CEntity findNotes(const CEntity& root, const std::wstring& application, int fetus)
{
    std::vector<CEntity> records;
    root.GetValueEntity(L"notes", false).GetChildrenByName(records, L"text", false);
    for (const CEntity& record : records) {
        if (!record.HasAttribute(L"appID") || record.GetAttribute(L"appID", L"") != application)
            continue;
        if (fetus == -1 ? withoutFetus(record) : attributeNumber(record, L"fetus") == fetus)
            return record;
    }
    return {};
}

CEntity findOlderNotes(const CEntity& root, const std::wstring& application, int fetus)
{
    std::vector<CEntity> controls;
    root.GetValueEntity(L"edit_page", false).GetChildrenByName(controls, L"control", false);
    for (const CEntity& control : controls) {
        if (control.GetAttribute(L"id", L"") != L"notes" || !control.HasAttribute(L"appID") ||
            control.GetAttribute(L"appID", L"") != application)
            continue;
        if (withoutFetus(control) || attributeNumber(control, L"fetus") == fetus)
            return control;
    }
    return {};
}

void addNotes(CEntity& root, const std::wstring& application, bool obstetric, int fetus, const std::wstring& text)
{
    CEntity notes = root.GetValueEntity(L"notes", true);
    CEntity record(L"text", notes);
    record.SetAttribute(L"appID", application);
    if (obstetric)
        record.SetAttribute(L"fetus", fetus);
    record.SetText(text.c_str());
}

} // namespace

std::wstring CTouchPanelWorksheet::studyFile() const
{
    return Patient::GetStudyLocation(-1) + L"study.xml";
}

bool CTouchPanelWorksheet::prepareTemplate()
{
    CModeVariableCollection* modes = CConsole::GetParams().modeVariables;
    if (!modes)
        return false;
    const std::wstring templatePath =
        m_templatePath.empty() ? utilsOrvena::GetProtocolFile(L"worksheet.xml").str() : m_templatePath;
    kvzXMLFile templates;
    if (!m_study.open(studyFile(), false) ||
        !m_schema.open(kvzPath::getPath(kvzPath::Settings, L"worksheet_schema.xml"), false) ||
        !templates.open(templatePath, false)) {
        m_study.close();
        m_schema.close();
        return false;
    }
    const std::wstring application = CApplication(static_cast<clinicalApps>(modes->GetAppID())).getName();
    kvzXMLNode chosen =
        chooseTemplate(templates.getRootElement(), application, modes->GetActivePreset().getLongName().str());
    if (!chosen.isValid())
        return false;
    ResolveSectionRefs(chosen);
    RemoveEmptyEntries(chosen);

    kvzXMLNode worksheet = m_study.getRootElement().getChildByName(L"Worksheet", true);
    worksheet.setAttribute(L"template", templatePath);
    std::wstring preset = chosen.getAttribute(L"preset", L"");
    if (preset.empty())
        preset = kGeneralPreset;
    kvzXMLNode stored = findTemplate(worksheet, application, preset);
    if (!stored.isValid()) {
        m_template = worksheet.importNode(chosen);
    } else if (chosen.getAttributeInt(L"nomerge", 0) != 0) {
        m_template = stored;
    } else {
        chosen.merge(m_schema.getRootElement().getFirstChild(), stored, false);
        m_template = worksheet.importNode(chosen);
        stored.removeElement();
    }
    return m_template.isValid();
}

void CTouchPanelWorksheet::ResolveSectionRefs(kvzXMLNode& worksheetTemplate)
{
    const kvzXMLNode pool = worksheetTemplate.getRootElement().getChildByName(L"SectionPool", false);
    std::vector<kvzXMLNode> references;
    worksheetTemplate.getChildrenByName(references, L"ExamSectionRef", false);
    for (kvzXMLNode& reference : references) {
        if (!pool.isValid())
            return;
        const std::wstring name = reference.getAttribute(L"name", L"");
        std::vector<kvzXMLNode> pooled;
        pool.getChildrenByName(pooled, L"ExamSection", true);
        for (const kvzXMLNode& section : pooled)
            if (section.getAttribute(L"name", L"") == name) {
                reference.insertBefore(section);
                reference.removeElement();
                break;
            }
    }
}

void CTouchPanelWorksheet::RemoveEmptyEntries(kvzXMLNode& worksheetTemplate)
{
    const auto removeWhere = [&](const wchar_t* element, const auto& empty) {
        std::vector<kvzXMLNode> found;
        worksheetTemplate.getChildrenByName(found, element, true);
        for (kvzXMLNode& node : found)
            if (empty(node))
                node.removeElement();
    };
    removeWhere(L"Option", [](const kvzXMLNode& option) { return trimmedText(option.getValue()).empty(); });
    removeWhere(L"Item", [](const kvzXMLNode& item) { return trimmedText(item.getAttribute(L"name", L"")).empty(); });
    removeWhere(L"ExamSection", [](const kvzXMLNode& section) {
        return section.getAttribute(L"style", L"") != L"Edit" && section.getChildCount() == 0;
    });
}

// Other components write into study.xml while the page is open: only the
// worksheet record is replaced, in the file as it is now.
void CTouchPanelWorksheet::saveWorksheet(const std::wstring& path)
{
    const std::shared_ptr<CriticalSection> access = CSyncedFileAdmin::GetAccess(path);
    CriticalSectionLock lock(*access);
    kvzXMLFile current;
    const kvzXMLNode mine = m_study.getRootElement().getChildByName(L"Worksheet", false);
    if (!mine.isValid() || !current.open(path, false)) {
        m_study.save(path.c_str());
        return;
    }
    kvzXMLNode root = current.getRootElement();
    kvzXMLNode old = root.getChildByName(L"Worksheet", false);
    const kvzXMLNode copy = root.importNode(mine);
    if (old.isValid()) {
        old.insertBefore(copy);
        old.removeElement();
    }
    current.save(path.c_str());
}

CString CTouchPanelWorksheet::Share(bool write)
{
    const std::wstring path = kvzLogger::checkPath(__FILE__, "CTouchPanelWorksheet::Share", __LINE__, studyFile().c_str());
    CEntity study(path.c_str(), L"study", 0);
    if (!study.IsValid())
        return CString();
    const _orvenaParams& params = CConsole::GetParams();
    const CApplication application(
        static_cast<clinicalApps>(params.modeVariables ? params.modeVariables->GetAppID() : -1));
    const std::wstring name = application.getName() ? application.getName() : L"";
    const bool obstetric = application.isOb();
    int fetus = -1;
    if (obstetric) {
        const int current = params.measurementCollection ? params.measurementCollection->GetCurrentFetus() : -1;
        fetus = current == -1 ? 1 : current + 1;
    }
    if (write) {
        std::wstring text;
        for (kvzXMLNode section = m_template.getFirstChild(); section.isValid(); ++section)
            if (section.getAttribute(L"style", L"") == L"Edit") {
                text = trimmedText(section.getValue());
                break;
            }
        if (text.empty())
            return CString();
        CEntity record = findNotes(study, name, fetus);
        if (record.IsValid())
            record.SetText(text.c_str());
        else
            addNotes(study, name, obstetric, fetus, text);
        study.Save();
        return CString(text);
    }
    const CEntity record = findNotes(study, name, fetus);
    if (record.IsValid())
        return CString(trimmedText(record.GetText(L"")));
    const CEntity older = findOlderNotes(study, name, fetus);
    if (!older.IsValid())
        return CString();
    const std::wstring text = trimmedText(older.GetAttribute(L"edit_val", L""));
    addNotes(study, name, obstetric, fetus, text);
    study.Save();
    return CString(text);
}
