/*
 * Builds the dialog templates of the four fill pages in code and registers them under the console
 * module. Small helpers supply the common frame and the labels, and the control ids come from the
 * page classes, so that template and data exchange name the same controls. Each page's constructor
 * calls the registration, which puts the templates in place before the page's window can be
 * created.
 */
#include "console/ButtonEditPageTemplates.h"

#include "console/ButtonEditPageLinear.h"
#include "console/ButtonEditPagePath.h"
#include "console/ButtonEditPageRibbon.h"
#include "console/ButtonEditPageSolid.h"
#include "console/ConsoleSounds.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"

#include <mutex>

namespace {

// An auto check box toggles itself before it reports the click, so the base page's UpdateData
// already reads the new state.
constexpr DWORD kPageCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// ES_NUMBER admits typed digits only, which suits whole degrees. Scale, focus and centre fields
// use kPageField instead, because values such as 0.5 need a decimal point.
constexpr DWORD kPageNumber = WS_VISIBLE | WS_TABSTOP | ES_NUMBER;
constexpr DWORD kPageField = WS_VISIBLE | WS_TABSTOP;

// The item list is taken by value and moved into the template, so the braced lists below are not
// copied again here. All pages share one size of 200 x 110 units, and their items have to fit in
// it.
DialogTemplate pageTemplate(const wchar_t* caption, std::vector<DialogItemTemplate> items)
{
    DialogTemplate page;
    page.cx = 200;
    page.cy = 110;
    page.fontName = L"MS Sans Serif";
    page.pointSize = 8;
    // WS_CHILD lets the page's window sit inside its parent sheet.
    page.style = WS_CHILD | WS_CAPTION;
    page.caption = caption;
    page.items = std::move(items);
    return page;
}

DialogItemTemplate pageLabel(const wchar_t* text, int x, int y)
{
    // Labels share the id 0xFFFF because no code needs to find them; an id that takes part in the
    // data exchange must be unique within its page.
    return {L"Static", text, 0xFFFF, x, y, 40, 8, WS_VISIBLE};
}

} // namespace

void registerButtonEditPageTemplates()
{
    static std::once_flag once;
    // The first page constructed registers all four templates, and later constructions pass
    // straight through. call_once also makes a second thread wait until the registration is
    // complete.
    std::call_once(once, [] {
        const HINSTANCE module = GetConsoleModule();
        platform::gui::registerDialogTemplate(
            module, CButtonEditPageSolid::kTemplateId,
            pageTemplate(L"Solid", {{L"Button", L"Fill Color", CButtonEditPageSolid::kFillId, 10, 10, 100, 10, kPageCheck}}));
        platform::gui::registerDialogTemplate(
            module, CButtonEditPageLinear::kTemplateId,
            pageTemplate(L"Linear", {pageLabel(L"Rotate", 10, 12),
                                     {L"Edit", L"", CButtonEditPageLinear::kRotateId, 55, 10, 50, 12, kPageNumber},
                                     pageLabel(L"Scale", 10, 28),
                                     {L"Edit", L"", CButtonEditPageLinear::kScaleId, 55, 26, 50, 12, kPageField},
                                     pageLabel(L"Focus", 10, 44),
                                     {L"Edit", L"", CButtonEditPageLinear::kFocusId, 55, 42, 50, 12, kPageField},
                                     {L"Button", L"Use Gamma Correction", CButtonEditPageLinear::kGammaId, 10, 60,
                                      120, 10, kPageCheck},
                                     {L"Button", L"Use Bell Shape", CButtonEditPageLinear::kBellId, 10, 74, 120, 10,
                                      kPageCheck},
                                     {L"Button", L"Use Trangular Shape", CButtonEditPageLinear::kTriangleId, 10, 88,
                                      120, 10, kPageCheck}}));
        platform::gui::registerDialogTemplate(
            module, CButtonEditPageRibbon::kTemplateId,
            pageTemplate(L"Ribbon", {pageLabel(L"Rotate", 10, 8),
                                     {L"Edit", L"", CButtonEditPageRibbon::kRotateId, 55, 6, 50, 12, kPageNumber},
                                     {L"SysListView32", L"", CButtonEditPageRibbon::kListId, 10, 22, 180, 70,
                                      WS_VISIBLE | WS_TABSTOP | LVS_REPORT},
                                     {L"Static", L"Rigth click to insert or remove. ", CButtonEditPageRibbon::kHintId,
                                      10, 96, 180, 8, WS_VISIBLE}}));
        // The two centre fields form a second column from x 100, level with Scale and Focus, so
        // this page needs no more height than the others.
        platform::gui::registerDialogTemplate(
            module, CButtonEditPagePath::kTemplateId,
            pageTemplate(L"Path", {pageLabel(L"Rotate", 10, 8),
                                   {L"Edit", L"", CButtonEditPagePath::kRotateId, 45, 6, 40, 12, kPageNumber},
                                   pageLabel(L"Scale", 10, 24),
                                   {L"Edit", L"", CButtonEditPagePath::kScaleId, 45, 22, 40, 12, kPageField},
                                   pageLabel(L"Focus", 10, 40),
                                   {L"Edit", L"", CButtonEditPagePath::kFocusId, 45, 38, 40, 12, kPageField},
                                   pageLabel(L"X", 100, 24),
                                   {L"Edit", L"", CButtonEditPagePath::kFocusXId, 120, 22, 40, 12, kPageField},
                                   pageLabel(L"Y", 100, 40),
                                   {L"Edit", L"", CButtonEditPagePath::kFocusYId, 120, 38, 40, 12, kPageField},
                                   {L"Button", L"Use Bell Shape", CButtonEditPagePath::kBellId, 10, 60, 120, 10,
                                    kPageCheck},
                                   {L"Button", L"Use Trangular Shape", CButtonEditPagePath::kTriangleId, 10, 74, 120,
                                    10, kPageCheck}}));
    });
}
