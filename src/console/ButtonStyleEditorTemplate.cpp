/*
 * Builds the layout of the button style editor in memory and registers it for the console module.
 * The fixed controls come from one list, and loops add the regular grids of pickers, colour
 * channels and fill kinds. Those loops derive control identifiers by adding an index to a base
 * identifier, so the identifiers in CButtonStyleEditor and the caption arrays here must keep the
 * same order. The order of the items also matters: it sets the tab order and the extent of the
 * radio groups.
 */
#include "console/ButtonStyleEditorTemplate.h"

#include "console/ButtonStyleEditor.h"
#include "console/ConsoleSounds.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"

#include <mutex>

namespace {

using Editor = CButtonStyleEditor;
// Shared by the labels and group boxes, so none of them can be looked up individually by
// identifier.
constexpr UINT kEditorFrameId = 0xFFFE;
constexpr DWORD kEditorShown = WS_VISIBLE | WS_TABSTOP;
// ES_NUMBER refuses typed characters other than digits, but does not check pasted text or limit
// the range. The border ratio field uses kEditorShown instead, so it also takes a decimal point.
constexpr DWORD kEditorNumber = kEditorShown | ES_NUMBER;
// An automatic radio button clears the others of its group. A group runs from one control with
// WS_GROUP up to the next one that has it.
constexpr DWORD kEditorRadio = kEditorShown | BS_AUTORADIOBUTTON;

// The height is fixed at 8 and there is no tab stop; a caption that needs more or less than the
// default 40 units passes its own width.
DialogItemTemplate editorLabel(const wchar_t* text, int x, int y, int width = 40)
{
    return {L"Static", text, kEditorFrameId, x, y, width, 8, WS_VISIBLE};
}

DialogItemTemplate editorGroup(const wchar_t* text, int x, int y, int width, int height)
{
    return {L"Button", text, kEditorFrameId, x, y, width, height, WS_VISIBLE | BS_GROUPBOX};
}

DialogTemplate editorTemplate()
{
    DialogTemplate dialog;
    // The right-hand groups end at 270 + 223 = 493, which leaves a margin of 5 like the one on the
    // left. The lowest group ends at 260 + 110 = 370, so a taller layout needs a larger cy.
    dialog.cx = 498;
    dialog.cy = 374;
    dialog.fontName = L"MS Sans Serif";
    dialog.pointSize = 8;
    // Without WS_SYSMENU the title bar has no close button.
    dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    auto& items = dialog.items;
    // WS_GROUP on the Radio button starts the group of the three button kinds; Check and Push must
    // follow it without that style to stay mutually exclusive with it.
    items = {
        editorLabel(L"Style", 7, 30, 25),
        {L"ComboBox", L"", Editor::kStyleBoxId, 35, 28, 140, 100, kEditorShown | CBS_DROPDOWN | CBS_SORT},
        {L"Edit", L"", Editor::kStyleIdId, 180, 28, 30, 12, WS_VISIBLE | ES_READONLY | WS_DISABLED},
        {L"Button", L"Save", Editor::kSaveId, 215, 27, 45, 14, kEditorShown},
        {L"Button", L"Radio", Editor::kRadioKindId, 270, 30, 40, 10, kEditorRadio | WS_GROUP},
        {L"Button", L"Check", Editor::kRadioKindId + 1, 315, 30, 40, 10, kEditorRadio},
        {L"Button", L"Push", Editor::kPushKindId, 360, 30, 40, 10, kEditorRadio},
        editorGroup(L"Visual Effect Test", 5, 45, 260, 175),
        {L"Static", L"", Editor::kPreviewAreaId, 10, 55, 250, 160, 0},
        {L"Button", L"Button2\nTest", Editor::kPreviewId, 85, 95, 100, 60, kEditorShown | BS_OWNERDRAW},
        editorGroup(L"Size", 5, 222, 125, 60),
        editorLabel(L"Width", 10, 234, 25),
        {L"Edit", L"", Editor::kWidthId, 40, 232, 35, 12, kEditorNumber},
        editorLabel(L"Height", 10, 250, 25),
        {L"Edit", L"", Editor::kHeightId, 40, 248, 35, 12, kEditorNumber},
        {L"Button", L"^", Editor::kGrowHeightId, 95, 230, 14, 12, kEditorShown},
        {L"Button", L"v", Editor::kShrinkHeightId, 95, 258, 14, 12, kEditorShown},
        {L"Button", L"<", Editor::kShrinkWidthId, 80, 244, 14, 12, kEditorShown},
        {L"Button", L">", Editor::kGrowWidthId, 110, 244, 14, 12, kEditorShown},
        editorGroup(L"Shape", 135, 222, 130, 60),
        {L"ComboBox", L"", Editor::kShapeId, 140, 232, 120, 80, kEditorShown | CBS_DROPDOWNLIST},
        editorLabel(L"Radius", 140, 250),
        {L"Edit", L"", Editor::kRadiusId, 190, 248, 40, 12, kEditorNumber},
        editorLabel(L"Border Ratio", 140, 266, 48),
        {L"Edit", L"", Editor::kBorderRatioId, 190, 264, 40, 12, kEditorShown},
        editorGroup(L"Caption", 270, 45, 223, 70),
        {L"Edit", L"", Editor::kCaptionId, 275, 55, 110, 30, kEditorShown | ES_MULTILINE | ES_WANTRETURN},
        editorLabel(L"Font", 275, 92, 20),
        {L"ComboBox", L"", Editor::kFontId, 300, 90, 110, 100, kEditorShown | CBS_DROPDOWNLIST | CBS_SORT},
        editorLabel(L"Size", 415, 92, 20),
        {L"Edit", L"", Editor::kFontSizeId, 440, 90, 30, 12, kEditorNumber},
        editorGroup(L"Color", 270, 118, 223, 140),
    };
    const wchar_t* pickers[] = {L"Face Enabled",    L"Face Checked",    L"Face Disabled",    L"Face Pushed",
                                L"Face2 Enabled",   L"Face2 Checked",   L"Face2 Disabled",   L"Face2 Pushed",
                                L"Border Enabled",  L"Border Checked",  L"Border Disabled",  L"Border Pushed",
                                L"Background"};
    // Four pickers to a row, with identifiers counted up from kFaceEnabledId in caption order. For
    // i = 5, "Face2 Checked" lands in column 1, row 1, at x = 329 and y = 144; the last, i = 12,
    // stands alone in row 3 at y = 176. kPickerCount may not exceed the thirteen captions, or the
    // loop reads past the array.
    for (int i = 0; i < Editor::kPickerCount; ++i)
        items.push_back({L"Button", pickers[i], static_cast<UINT>(Editor::kFaceEnabledId + i), 275 + (i % 4) * 54,
                         128 + (i / 4) * 16, 52, 14, kEditorShown});
    const std::pair<const wchar_t*, UINT> channels[] = {
        {L"A", Editor::kAlphaId}, {L"R", Editor::kRedId}, {L"G", Editor::kGreenId}, {L"B", Editor::kBlueId}};
    // Each channel takes 54 units: for green, i = 2, the label is at x = 383 and its field at 393.
    // The identifiers are paired explicitly, so they need not be consecutive.
    for (int i = 0; i < 4; ++i) {
        items.push_back(editorLabel(channels[i].first, 275 + i * 54, 196, 8));
        items.push_back({L"Edit", L"", channels[i].second, 285 + i * 54, 194, 30, 12, kEditorNumber});
    }
    const std::pair<const wchar_t*, UINT> hls[] = {
        {L"Hue", Editor::kHueId}, {L"Sat", Editor::kSatId}, {L"Bri", Editor::kBriId}};
    // Rows are 14 units apart: for i = 2 the label is at y = 242, the field and slider at 240. The
    // field identifiers come from the array, but the slider identifiers are kHueSliderId + i and
    // must be consecutive in the order hue, saturation, brightness.
    for (int i = 0; i < 3; ++i) {
        items.push_back(editorLabel(hls[i].first, 275, 214 + i * 14, 15));
        items.push_back({L"Edit", L"", hls[i].second, 292, 212 + i * 14, 30, 12, kEditorNumber});
        items.push_back({L"msctls_trackbar32", L"", static_cast<UINT>(Editor::kHueSliderId + i), 326, 212 + i * 14,
                         160, 12, kEditorShown});
    }
    items.push_back(editorGroup(L"Visual Setting", 270, 260, 223, 110));
    const wchar_t* kinds[] = {L"Solid", L"Linear Gradient", L"Ribbon Linear", L"Path Gradient"};
    // Only the first button carries WS_GROUP, which separates the fill kinds from the button kinds
    // above; otherwise choosing a fill would clear the chosen kind.
    for (int i = 0; i < 4; ++i)
        items.push_back({L"Button", kinds[i], static_cast<UINT>(Editor::kFillSolidId + i), 275 + i * 54, 270, 52, 10,
                         kEditorRadio | (i == 0 ? WS_GROUP : 0)});
    // Created without WS_VISIBLE, so it holds a rectangle inside the group but is not drawn.
    items.push_back({L"Static", L"", Editor::kSheetFrameId, 275, 282, 213, 84, 0});
    items.push_back(editorGroup(L"Adjustment", 5, 285, 260, 60));
    // WS_GROUP on this check box closes the radio group of the fill kinds.
    items.push_back({L"Button", L"Disable Button", Editor::kDisableButtonId, 10, 296, 70, 10,
                     kEditorShown | BS_AUTOCHECKBOX | WS_GROUP});
    items.push_back({L"Button", L"Icon", Editor::kIconId, 85, 294, 40, 14, kEditorShown});
    items.push_back({L"Button", L"Bkg Image...", Editor::kBackgroundImageId, 130, 294, 55, 14, kEditorShown});
    items.push_back(editorLabel(L"Icon Postion", 10, 316, 45));
    items.push_back({L"ComboBox", L"", Editor::kIconLocationId, 60, 314, 100, 80, kEditorShown | CBS_DROPDOWNLIST});
    // The default button answers Enter, except in the caption field, where ES_WANTRETURN makes
    // Enter start a new line.
    items.push_back({L"Button", L"OK", IDOK, 150, 352, 50, 14, kEditorShown | BS_DEFPUSHBUTTON});
    items.push_back({L"Button", L"Cancel", IDCANCEL, 210, 352, 50, 14, kEditorShown});
    return dialog;
}

} // namespace

void registerButtonStyleEditorTemplate()
{
    // Concurrent first callers wait until the registration has finished. If it throws, the flag
    // stays unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once,
                   [] { platform::gui::registerDialogTemplate(GetConsoleModule(), Editor::kTemplateId, editorTemplate()); });
}
