#include "Patient/CPreclinicalPage.h"

#include "Patient/PatientModule.h"
#include "foundation/CEntity.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/DialogTemplate.h"

#include <mutex>

namespace {

void registerPreclinicalTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 425;
        dialog.cy = 62;
        dialog.fontName = L"Arial";
        dialog.pointSize = 8;
        dialog.style = WS_CHILD | WS_VISIBLE;
        constexpr DWORD kField = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
        dialog.items = {
            {L"Static", L"Anesthesia Type", 1267, 4, 6, 70, 10, WS_VISIBLE | SS_RIGHT},
            {L"Edit", L"", CPreclinicalPage::kAnesthesiaId, 78, 4, 180, 12, kField},
            {L"Static", L"Notes", 1269, 4, 24, 70, 10, WS_VISIBLE},
            {L"Edit", L"", CPreclinicalPage::kNotesId, 78, 22, 340, 34, kField},
        };
        platform::gui::registerDialogTemplate(PatientModule(), CPreclinicalPage::kTemplateId, std::move(dialog));
    });
}

} // namespace

CPreclinicalPage::CPreclinicalPage(CWnd* parent) : IApplicationPage(kTemplateId, parent)
{
    registerPreclinicalTemplate();
}

bool CPreclinicalPage::Load(CEntity&, CEntity& study)
{
    const CEntity info = study.GetValueEntity(L"preclin_info", false);
    const bool present = info.IsValid();
    if (CWnd* field = GetDlgItem(kAnesthesiaId))
        field->SetWindowText(present ? info.GetAttribute(L"anesthesia_type", L"").c_str() : L"");
    if (CWnd* field = GetDlgItem(kNotesId))
        field->SetWindowText(present ? info.GetAttribute(L"notes", L"").c_str() : L"");
    return true;
}

bool CPreclinicalPage::Save(CEntity&, CEntity& study)
{
    const CEntity info = study.GetValueEntity(L"preclin_info", true);
    const CWnd* anesthesia = GetDlgItem(kAnesthesiaId);
    const CWnd* notes = GetDlgItem(kNotesId);
    info.SetAttribute(L"anesthesia_type", anesthesia ? anesthesia->GetWindowText() : std::wstring());
    info.SetAttribute(L"notes", notes ? notes->GetWindowText() : std::wstring());
    return true;
}
