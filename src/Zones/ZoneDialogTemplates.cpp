/*
 * Describes the zones' property dialogs in code and registers them as dialog templates. Each
 * builder fills a list of controls, mostly through the two row helpers, and passes it to
 * zoneDlgTemplate, which adds the common font, frame and caption. The text and number dialogs
 * share one larger layout and differ in a few controls. RegisterZoneDialogTemplates ties each
 * result to its template id, once per process, and has to run before a dialog is created from one
 * of those ids.
 */
#include "Zones/ZoneDialogTemplates.h"

#include "Zones/AttrDlgIds.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

using ZoneDlgItems = std::vector<DialogItemTemplate>;

// BS_OWNERDRAW leaves the painting to the dialog, which gets WM_DRAWITEM for the button; that is
// how it can show the chosen colour.
constexpr DWORD kZoneDlgPicker = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
constexpr DWORD kZoneDlgCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// Carries no WS_GROUP: the first radio button of each set adds it, and the automatic style then
// clears the others of that set on a click.
constexpr DWORD kZoneDlgRadio = WS_VISIBLE | BS_AUTORADIOBUTTON;
// A drop-down list takes only listed entries, no typed text. The height given with such a combo
// box includes its opened list, hence values of 60 to 100 on rows far lower than that.
constexpr DWORD kZoneDlgCombo = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST;

// A caption and a colour button beside it, on one row.
void addZoneDlgPicker(ZoneDlgItems& items, const wchar_t* caption, UINT id, int x, int y)
{
    // The row takes 114 units from x: 70 for the caption, a gap of 4 and 40 for the button.
    // Captions and group boxes all carry id 0, so only the button can be looked up by its id.
    items.push_back({L"Static", caption, 0, x, y + 2, 70, 8, WS_VISIBLE});
    items.push_back({L"Button", L"", id, x + 74, y, 40, 14, kZoneDlgPicker});
}

void addZoneDlgButtons(ZoneDlgItems& items, int x, int y)
{
    // IDOK and IDCANCEL are the ids Windows itself sends for Enter and Escape, so the keys act
    // like the buttons. The pair is 106 wide: 50, a gap of 6, and 50.
    items.push_back({L"Button", L"OK", IDOK, x, y, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON});
    items.push_back({L"Button", L"Cancel", IDCANCEL, x + 56, y, 50, 14, WS_VISIBLE | WS_TABSTOP});
}

// Takes the list by value so that builders can move theirs in. Fields not set here keep the
// defaults of DialogTemplate.
DialogTemplate zoneDlgTemplate(const wchar_t* caption, int cx, int cy, ZoneDlgItems items)
{
    DialogTemplate dialog;
    dialog.cx = cx;
    dialog.cy = cy;
    dialog.fontName = L"Arial";
    dialog.pointSize = 9;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.caption = caption;
    dialog.items = std::move(items);
    return dialog;
}

DialogTemplate zoneDlgCurveTemplate()
{
    ZoneDlgItems items;
    addZoneDlgPicker(items, L"Back Color", zonedlg::kCurveBack, 10, 10);
    addZoneDlgPicker(items, L"Border Color", zonedlg::kCurveBorder, 10, 30);
    addZoneDlgPicker(items, L"LineColor", zonedlg::kCurveLine, 10, 50);
    // Rows are 20 apart and the last ends at 64; the buttons run from 76 to 90, inside the height
    // of 98. A further row would need both the buttons and the height moved down.
    addZoneDlgButtons(items, 20, 76);
    return zoneDlgTemplate(L"Curve Properties", 140, 98, std::move(items));
}

// The layout the text and number dialogs share; last holds their own option.
DialogTemplate zoneDlgFontColourTemplate(const wchar_t* caption, const ZoneDlgItems& last, bool colourCombos)
{
    ZoneDlgItems items;
    items.push_back({L"Button", L"Border", 0, 7, 7, 90, 70, WS_VISIBLE | BS_GROUPBOX});
    items.push_back({L"Button", L"Left", zonedlg::kBorderLeft, 14, 22, 70, 10, kZoneDlgCheck});
    items.push_back({L"Button", L"Top", zonedlg::kBorderTop, 14, 34, 70, 10, kZoneDlgCheck});
    items.push_back({L"Button", L"Right", zonedlg::kBorderRight, 14, 46, 70, 10, kZoneDlgCheck});
    items.push_back({L"Button", L"Bottom", zonedlg::kBorderBottom, 14, 58, 70, 10, kZoneDlgCheck});
    items.push_back({L"Button", L"Color", 0, 104, 7, 170, 70, WS_VISIBLE | BS_GROUPBOX});
    addZoneDlgPicker(items, L"Background Color", zonedlg::kBackgroundColour, 110, 20);
    addZoneDlgPicker(items, L"Border Color", zonedlg::kBorderColour, 110, 38);
    addZoneDlgPicker(items, L"Text Color", zonedlg::kTextColour, 110, 56);
    // The colour buttons on these rows end at 224 and the box at 274, so the combos fit between at
    // 230 to 270. Only the text dialog has them; looking up their ids in the number dialog finds
    // no control.
    if (colourCombos) {
        items.push_back({L"ComboBox", L"", zonedlg::kSpareCombo1, 230, 20, 40, 60, kZoneDlgCombo});
        items.push_back({L"ComboBox", L"", zonedlg::kSpareCombo2, 230, 38, 40, 60, kZoneDlgCombo});
    }
    items.push_back({L"Button", L"Font", 0, 7, 82, 267, 34, WS_VISIBLE | BS_GROUPBOX});
    items.push_back({L"Static", L"Face", 0, 14, 98, 20, 8, WS_VISIBLE});
    items.push_back({L"ComboBox", L"", zonedlg::kFace, 36, 96, 110, 100, kZoneDlgCombo});
    items.push_back({L"Static", L"Size", 0, 156, 98, 20, 8, WS_VISIBLE});
    items.push_back({L"ComboBox", L"", zonedlg::kSize, 178, 96, 40, 100, kZoneDlgCombo});
    // Tab order follows item order, so the caller's own controls come after the font boxes and
    // before OK. They must fit between 116, where the Font box ends, and 150, where the buttons
    // begin.
    items.insert(items.end(), last.begin(), last.end());
    addZoneDlgButtons(items, 112, 150);
    return zoneDlgTemplate(caption, 281, 172, std::move(items));
}

DialogTemplate zoneDlgTextTemplate()
{
    // The check box covers 124 to 134, within the band the shared layout leaves free.
    return zoneDlgFontColourTemplate(L"Text Display Properties",
                              {{L"Button", L"Show Title", zonedlg::kShowTitle, 14, 124, 90, 10, kZoneDlgCheck}}, true);
}

DialogTemplate zoneDlgNumberTemplate()
{
    // The Format box covers 120 to 146 of the free band. The combo's 80 units reach past the
    // dialog's height of 172, which is fine because they count the opened list.
    return zoneDlgFontColourTemplate(L"Number Display Properties",
                              {{L"Button", L"Format", 0, 7, 120, 267, 26, WS_VISIBLE | BS_GROUPBOX},
                               {L"ComboBox", L"", zonedlg::kFormat, 14, 131, 130, 80, kZoneDlgCombo}},
                              false);
}

DialogTemplate zoneDlgFocusTemplate()
{
    ZoneDlgItems items;
    addZoneDlgPicker(items, L"Distance Mark Color", zonedlg::kDistanceMarkColour, 10, 10);
    addZoneDlgPicker(items, L"Focus Marker Color", zonedlg::kFocusMarkerColour, 10, 30);
    items.push_back({L"Button", L"Dual sided distance scale", zonedlg::kDualSided, 10, 52, 130, 10, kZoneDlgCheck});
    // WS_GROUP starts the set here, so the two grid sizes exclude each other.
    items.push_back({L"Button", L"0.5 cm grid", zonedlg::kHalfCmGrid, 10, 66, 70, 10, kZoneDlgRadio | WS_GROUP});
    items.push_back({L"Button", L"1 cm grid", zonedlg::kOneCmGrid, 84, 66, 70, 10, kZoneDlgRadio});
    items.push_back({L"Button", L"Markers on right side", zonedlg::kMarkersRight, 10, 80, 130, 10, kZoneDlgCheck});
    addZoneDlgButtons(items, 30, 100);
    return zoneDlgTemplate(L"Focus Display Properties", 170, 122, std::move(items));
}

DialogTemplate zoneDlgMScaleTemplate()
{
    ZoneDlgItems items;
    items.push_back({L"Button", L"Distance Scale", 0, 7, 7, 80, 44, WS_VISIBLE | BS_GROUPBOX});
    items.push_back({L"Button", L"0.5 cm", zonedlg::kHalfCm, 14, 20, 60, 10, kZoneDlgRadio | WS_GROUP});
    items.push_back({L"Button", L"1 cm", zonedlg::kOneCm, 14, 34, 60, 10, kZoneDlgRadio});
    items.push_back({L"Button", L"Time Scale", 0, 94, 7, 80, 56, WS_VISIBLE | BS_GROUPBOX});
    // WS_GROUP starts a second set. Without it the time buttons would join the distance set, and
    // choosing 1 s would clear the 0.5 cm choice.
    items.push_back({L"Button", L"0.1 s", zonedlg::kTenthSecond, 100, 20, 60, 10, kZoneDlgRadio | WS_GROUP});
    items.push_back({L"Button", L"0.5 s", zonedlg::kHalfSecond, 100, 34, 60, 10, kZoneDlgRadio});
    items.push_back({L"Button", L"1 s", zonedlg::kOneSecond, 100, 48, 60, 10, kZoneDlgRadio});
    addZoneDlgButtons(items, 34, 72);
    return zoneDlgTemplate(L"Scale Properties", 181, 94, std::move(items));
}

DialogTemplate zoneDlgGainTemplate()
{
    ZoneDlgItems items;
    addZoneDlgPicker(items, L"Curve Color", zonedlg::kCurveColour, 10, 10);
    items.push_back({L"Static", L"Hide Timeout (sec):", 0, 10, 34, 70, 8, WS_VISIBLE});
    items.push_back({L"Edit", L"", zonedlg::kHideTimeout, 84, 32, 40, 12, WS_VISIBLE | WS_TABSTOP});
    addZoneDlgButtons(items, 20, 56);
    return zoneDlgTemplate(L"TGC Curve Properties", 140, 78, std::move(items));
}

// The time buttons reuse the ids of the M scale dialog, so changing one of those ids affects both.
// Both dialogs also have the caption Scale Properties; only the template id tells them apart.
DialogTemplate zoneDlgDopScaleTemplate()
{
    ZoneDlgItems items;
    addZoneDlgPicker(items, L"Trace Line Color", zonedlg::kTraceLineColour, 10, 10);
    items.push_back({L"Button", L"10 cm/s", zonedlg::kTenCmPerSecond, 10, 32, 60, 10, kZoneDlgRadio | WS_GROUP});
    items.push_back({L"Button", L"20 cm/s", zonedlg::kTwentyCmPerSecond, 10, 46, 60, 10, kZoneDlgRadio});
    // Begins the time set, so that a time and a speed can be selected together.
    items.push_back({L"Button", L"0.1 s", zonedlg::kTenthSecond, 80, 32, 50, 10, kZoneDlgRadio | WS_GROUP});
    items.push_back({L"Button", L"0.5 s", zonedlg::kHalfSecond, 80, 46, 50, 10, kZoneDlgRadio});
    items.push_back({L"Button", L"1 s", zonedlg::kOneSecond, 80, 60, 50, 10, kZoneDlgRadio});
    addZoneDlgButtons(items, 20, 80);
    return zoneDlgTemplate(L"Scale Properties", 140, 102, std::move(items));
}

DialogTemplate zoneDlgMeasurementTemplate()
{
    ZoneDlgItems items;
    items.push_back({L"Button", L"Buttons", 0, 7, 7, 130, 146, WS_VISIBLE | BS_GROUPBOX});
    // The seven rows match the colour fields of MmtBtnColorInfo by name. The caption Background
    // appears again under Other, with an id of its own.
    const std::pair<const wchar_t*, UINT> buttons[] = {
        {L"Inner Edge", zonedlg::kInnerEdge},           {L"Outer Edge", zonedlg::kOuterEdge},
        {L"Background", zonedlg::kButtonBackground},    {L"Selected Background", zonedlg::kSelectedBackground},
        {L"Pushed Background", zonedlg::kPushedBackground}, {L"Text", zonedlg::kButtonText},
        {L"Selected Text", zonedlg::kSelectedText},
    };
    int y = 20;
    // Rows start at 20, 38 and so on to 128, and the last ends at 142 inside the box, which ends
    // at 153. An eighth would run from 146 to 160, through the box's lower edge and up to the OK
    // row.
    for (const auto& [caption, id] : buttons) {
        addZoneDlgPicker(items, caption, id, 12, y);
        y += 18;
    }
    items.push_back({L"Button", L"Other", 0, 144, 7, 130, 56, WS_VISIBLE | BS_GROUPBOX});
    addZoneDlgPicker(items, L"Background", zonedlg::kOtherBackground, 150, 20);
    addZoneDlgPicker(items, L"Titles", zonedlg::kTitles, 150, 38);
    addZoneDlgButtons(items, 112, 160);
    return zoneDlgTemplate(L"Measurement Display Properties", 281, 182, std::move(items));
}

DialogTemplate zoneDlgButtonTemplate()
{
    ZoneDlgItems items;
    addZoneDlgPicker(items, L"Back Color", zonedlg::kButtonBackColour, 10, 10);
    addZoneDlgPicker(items, L"Text Color", zonedlg::kButtonTextColour, 10, 30);
    addZoneDlgButtons(items, 20, 56);
    return zoneDlgTemplate(L"Button Properties", 140, 78, std::move(items));
}

// Caption-less, with a hidden, disabled OK and a hidden Cancel.
DialogTemplate zoneDlgBlankTemplate()
{
    // The shared builder supplies font and size; the style and items are then replaced, which
    // removes the title bar and frame. Neither button has WS_VISIBLE, yet both ids exist for code
    // that looks them up.
    DialogTemplate dialog = zoneDlgTemplate(L"", 140, 60, {});
    dialog.style = WS_POPUP;
    dialog.items = {{L"Button", L"OK", IDOK, 20, 40, 50, 14, WS_DISABLED},
                    {L"Button", L"Cancel", IDCANCEL, 76, 40, 50, 14, 0}};
    return dialog;
}

} // namespace

void RegisterZoneDialogTemplates(HINSTANCE module)
{
    static std::once_flag once;
    // Later calls do nothing, even with another module: the templates stay registered under the
    // first one. A thread that calls during the first registration waits until it is complete, and
    // if that throws, the next call tries again.
    std::call_once(once, [module] {
        // The id and builder on each line must belong together, since nothing checks the pairing.
        // A new dialog needs its own line here to be found by id.
        platform::gui::registerDialogTemplate(module, zonedlg::kCurveTemplate, zoneDlgCurveTemplate());
        platform::gui::registerDialogTemplate(module, zonedlg::kTextTemplate, zoneDlgTextTemplate());
        platform::gui::registerDialogTemplate(module, zonedlg::kNumberTemplate, zoneDlgNumberTemplate());
        platform::gui::registerDialogTemplate(module, zonedlg::kFocusTemplate, zoneDlgFocusTemplate());
        platform::gui::registerDialogTemplate(module, zonedlg::kMScaleTemplate, zoneDlgMScaleTemplate());
        platform::gui::registerDialogTemplate(module, zonedlg::kGainTemplate, zoneDlgGainTemplate());
        platform::gui::registerDialogTemplate(module, zonedlg::kDopScaleTemplate, zoneDlgDopScaleTemplate());
        platform::gui::registerDialogTemplate(module, zonedlg::kBlankTemplate, zoneDlgBlankTemplate());
        platform::gui::registerDialogTemplate(module, zonedlg::kMeasurementTemplate, zoneDlgMeasurementTemplate());
        platform::gui::registerDialogTemplate(module, zonedlg::kButtonTemplate, zoneDlgButtonTemplate());
    });
}
