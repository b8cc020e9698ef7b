/*
 * Keeps a report window in step with the files of its study folder and copies one report into
 * another. Share works both ways on study.xml: with store set it writes an edited field into the
 * record, otherwise it reads the notes and puts them into the report's notes tag.
 * CreateReportOutput writes a separate report_output.xml from the measurement sections and the
 * selected images. Both get their path from studyFile, and an empty path ends the call before a
 * file is touched. CopyReport uses no study file; it rebuilds header, pages and templates from
 * another window's lists.
 */
#include "Reporting/CReportWnd.h"

#include "Presets/CApplication.h"
#include "Reporting/CMeasurementControl.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/kvzLogger.h"
#include "widgets/CThumbNailer.h"

#include <algorithm>

namespace reportwndstudy {

// The application's notes in the study record. The application's name is
// quoted as an XPath literal, so any name selects its own notes.
CEntity findNotes(const CEntity& study, const std::wstring& app, bool ob, int fetus)
{
    // Held in a local because the variadic Query calls below take a raw pointer into it.
    const std::wstring quoted = CEntity::QuoteStr(app);
    // For an obstetric application a note without a fetus number, or with -1 or an empty one,
    // matches whichever fetus is current. A note numbered 2 is found only while fetus is 2.
    if (ob)
        return study.Query(
            L"/study/notes/text[@%s = %s and (not(@fetus) or @fetus = '-1' or @fetus = '' or @fetus = %d)]",
            L"appID", quoted.c_str(), fetus);
    return study.Query(L"/study/notes/text[@%s = %s]", L"appID", quoted.c_str());
}

// Adds a text element carrying the attributes findNotes searches by, so the next lookup with the
// same application and fetus finds it. The fetus number is written for obstetric applications
// only, as the other lookup ignores it. Nothing is saved here; that is left to the caller.
CEntity makeNotes(CEntity& study, const std::wstring& app, bool ob, int fetus)
{
    CEntity notes = study.GetValueEntity(L"notes", true);
    CEntity text(L"text", notes);
    text.SetAttribute(L"appID", app);
    if (ob)
        text.SetAttribute(L"fetus", fetus);
    return text;
}

// The named file of the study folder; empty, and said so, for a report
// screen without one, whose path would otherwise name the file system's root.
std::wstring studyFile(const CString& folder, const wchar_t* name, const char* caller)
{
    if (folder.IsEmpty()) {
        kvzLogger::kvzLogHelper(__FILE__, caller, __LINE__, kvzLogger::LOG_WARN, 0)(
            L"No study folder: %s is neither read nor written", name);
        return {};
    }
    return folder.str() + L"/" + name;
}

} // namespace reportwndstudy

// The name is compared in lower case, so a caller has to lower it first, as OnChangeEdit does.
// With store false, name and text are not used.
void CReportWnd::Share(bool store, const CString& name, const CString& text)
{
    using namespace reportwndstudy;
    const std::wstring path = studyFile(GetStudyPath(), L"study.xml", "CReportWnd::Share");
    CEntity study;
    // The path is tested first, so Load never sees an empty one. A record that can't be loaded
    // ends the call with the notes tag left as it was.
    if (path.empty() || !study.Load(path.c_str(), 0))
        return;
    const std::wstring app = CurrentAppName().str();
    const bool ob = CApplication(static_cast<clinicalApps>(CurrentAppID())).isOb();
    // The record counts fetuses from 1, the collection from 0, with -1 for no collection. An
    // obstetric report turns -1 into 1 and 1 into 2; any other application turns -1 into 0, which
    // just the lookup of older notes below uses.
    const int fetus = ob ? std::max(CurrentFetus(), 0) + 1 : CurrentFetus() + 1;

    if (store) {
        if (name.Left(3).str() == L"afc") {
            CEntity page = study.GetValueEntity(L"edit_page", true);
            // A field is identified by application and id together, so two applications can each
            // keep a value under the same id.
            CEntity control = page.Query(L"./control[@%s = %s and @%s = %s]", L"appID",
                                         CEntity::QuoteStr(app).c_str(), L"id", CEntity::QuoteStr(name.str()).c_str());
            // Created on the first edit only; later edits overwrite edit_val on the same element
            // instead of adding another.
            if (!control.IsValid()) {
                control = CEntity(L"control", page);
                control.SetAttribute(L"id", name.str());
                control.SetAttribute(L"appID", app);
            }
            control.SetAttribute(L"edit_val", text.str());
        } else if (name.str() == L"notes") {
            CEntity notes = findNotes(study, app, ob, fetus);
            if (!notes.IsValid())
                notes = makeNotes(study, app, ob, fetus);
            notes.SetText(text.str().c_str());
        } else {
            // An unknown name leaves before Save, so the file is not rewritten for nothing.
            return;
        }
        study.Save();
        return;
    }

    CEntity notes = findNotes(study, app, ob, fetus);
    if (!notes.IsValid()) {
        // Older study records kept the notes as a field of the edit page.
        const CEntity older = study.Query(L"/study/edit_page/control[@id = 'notes' and @%s = %s and (not(@fetus) or "
                                          L"@fetus = '-1' or @fetus = '' or @fetus = %d)]",
                                          L"appID", CEntity::QuoteStr(app).c_str(), fetus);
        // Notes found in the old place are copied to the new one and saved at once, so the next
        // call finds them through findNotes and skips this branch. The old control element stays
        // in the record.
        if (older.IsValid()) {
            CString moved(older.GetAttribute(L"edit_val", L""));
            moved.Trim();
            notes = makeNotes(study, app, ob, fetus);
            notes.SetText(moved.str().c_str());
            study.Save();
        }
    }
    // Without notes the tag is still replaced, by an empty text, so the report doesn't show the
    // bare placeholder.
    CString shown(notes.IsValid() ? notes.GetText(L"") : std::wstring());
    shown.Trim();
    ReplaceTag(L"[notes]", shown, 0);
}

// Returns false without a study folder, when the document can't be started, or when saving fails.
// Missing sections are no failure: the mmts element is then written empty.
BOOL CReportWnd::CreateReportOutput()
{
    const std::wstring path =
        reportwndstudy::studyFile(GetStudyPath(), L"report_output.xml", "CReportWnd::CreateReportOutput");
    if (path.empty())
        return false;
    kvzXMLFile output;
    if (!output.newDocument(L"report_output", false))
        return false;
    kvzXMLNode root = output.getRootElement();
    root.createElement(L"report_app", CurrentAppName().str().c_str());
    kvzXMLNode mmts = root.createElement(L"mmts", nullptr);
    if (m_sections)
        m_sections->OutputMmts(mmts);
    kvzXMLNode images = root.createElement(L"images", nullptr);
    CStringArray selected;
    GetSelectedImages(selected);
    // An image is listed only when GetExtension gives exactly png; other selected images are
    // passed over.
    for (int i = 0; i < selected.GetSize(); ++i)
        if (CThumbNailer::GetExtension(selected[i]).str() == L"png")
            images.createElement(L"image", selected[i].str().c_str());
    // The result is kept so that the document is closed after a failed save as well.
    const bool saved = output.save(path.c_str());
    output.close();
    return saved;
}

// Fails only for a null source. A page or template that can't be created is left out and the copy
// goes on, so true doesn't promise a complete copy. Templates are appended to those this window
// already has.
BOOL CReportWnd::CopyReport(CReportWnd* source, int copyIdentity)
{
    if (!source)
        return false;
    m_worksheetPath = source->m_worksheetPath;
    // Without copyIdentity the copy shares the worksheet path but keeps its own application, id
    // and name.
    if (copyIdentity) {
        m_appID = source->m_appID;
        m_id = source->m_id;
        m_name = source->m_name;
    }
    // A source read for its identity alone is read whole for the copy and
    // let go again; one that was loaded stays so.
    const bool sourceLoadedHere = !source->IsPagesLoaded();
    if (sourceLoadedHere)
        source->LoadPages();
    // Controls are added again through the Add functions rather than shared, so each window has
    // its own. Records of a type other than edit, static or line are skipped.
    for (const auto& record : source->m_header) {
        const CString text = GetControlText(*record);
        if (record->type == eReportEdit)
            AddHeaderEdit(record->id, record->rect, text, record->tag, 0, record->readOnly, record->multiline,
                          record->printSetting);
        else if (record->type == eReportStatic)
            AddHeaderStatic(record->id, record->rect, text, record->tag, record->fontSize, record->align,
                            record->printSetting);
        else if (record->type == eReportLine)
            AddHeaderLine(record->rect.TopLeft(), record->rect.BottomRight(), record->printSetting);
    }
    for (int i = 0; i < source->GetPageCount(false); ++i) {
        CReportPageWnd* from = source->GetPage(i);
        if (CReportPageWnd* page = AddPage(from->GetPageType()))
            page->CopyPage(from);
    }
    for (const auto& from : source->m_templates) {
        auto page = std::make_unique<CReportPageWnd>(m_colours);
        // The page needs its window, as a child of this report, before CopyPage fills it. On
        // failure the unique_ptr drops the page.
        if (!page->CreateWnd(this))
            continue;
        page->CopyPage(from.get());
        m_templates.push_back(std::move(page));
    }
    // Has to come after the loops above, which still read the source's pages.
    if (sourceLoadedHere)
        source->UnloadPages();
    // The pages came from the copy and not from LoadPages, so the flag is set by hand.
    m_pagesLoaded = 1;
    return true;
}
