#pragma once

#include "platform/CRect.h"
#include "platform/CSize.h"
#include "platform/Message.h"
#include "platform/ResourceModules.h"
#include "platform/gui/GdiTypes.h"
#include "platform/gui/GuiMessages.h"

#include <string>
#include <vector>

class QFont;

// Dialog styles the layer honours.
inline constexpr DWORD WS_POPUP = 0x80000000u;
inline constexpr DWORD WS_CAPTION = 0x00C00000u;
inline constexpr DWORD WS_SYSMENU = 0x00080000u;
inline constexpr DWORD WS_TABSTOP = 0x00010000u;
inline constexpr DWORD DS_MODALFRAME = 0x80u;
inline constexpr DWORD DS_SETFOREGROUND = 0x200u;
inline constexpr DWORD DS_SYSMODAL = 0x2u;
inline constexpr DWORD DS_CENTER = 0x800u;
// Control styles that choose the Qt control behind a template's item.
inline constexpr DWORD BS_PUSHBUTTON = 0x0u;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1u;
inline constexpr DWORD BS_CHECKBOX = 0x2u;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3u;
// A radio button that checks only when its owner checks it, and one that
// checks itself when clicked and clears the others of its group.
inline constexpr DWORD BS_RADIOBUTTON = 0x4u;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9u;
inline constexpr DWORD BS_GROUPBOX = 0x7u;
inline constexpr DWORD BS_OWNERDRAW = 0xBu;
inline constexpr DWORD BS_TYPEMASK = 0xFu;
// A flat face without the 3-D edge.
inline constexpr DWORD BS_FLAT = 0x8000u;
// The horizontal alignment of a button's text (BS_CENTER is both bits).
inline constexpr DWORD BS_LEFT = 0x100u;
inline constexpr DWORD BS_RIGHT = 0x200u;
inline constexpr DWORD BS_CENTER = 0x300u;
inline constexpr DWORD ES_CENTER = 0x1u;
inline constexpr DWORD ES_RIGHT = 0x2u;
inline constexpr DWORD ES_MULTILINE = 0x4u;
// Letters typed into the field are capitalised.
inline constexpr DWORD ES_UPPERCASE = 0x8u;
inline constexpr DWORD ES_AUTOVSCROLL = 0x40u;
// A one-line edit that shows a mask character for every one it holds.
inline constexpr DWORD ES_PASSWORD = 0x20u;
inline constexpr DWORD ES_READONLY = 0x800u;
// Enter in a multi-line edit makes a new line instead of the dialog's OK.
inline constexpr DWORD ES_WANTRETURN = 0x1000u;
// A one-line edit that takes digits only.
inline constexpr DWORD ES_NUMBER = 0x2000u;
inline constexpr DWORD PBS_SMOOTH = 0x1u;

// One control of a dialog template; position and size in dialog units.
struct DialogItemTemplate {
    std::wstring className;
    std::wstring text;
    UINT id = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = WS_VISIBLE;
};

// A dialog's layout as held in code: size in dialog units, whose pixels
// follow the template font's base units.
struct DialogTemplate {
    int cx = 0;
    int cy = 0;
    std::wstring fontName = L"Arial";
    int pointSize = 9;
    DWORD style = WS_POPUP | WS_CAPTION;
    std::wstring caption;
    std::vector<DialogItemTemplate> items;

    // Horizontal: average width of the Latin letters; vertical: line height.
    CSize baseUnits() const;
    CRect toPixels(int x, int y, int cx, int cy) const;
};

namespace platform::gui {

// The template's font at the layer's 96 dots per inch.
QFont dialogFont(const DialogTemplate& dialog);

// Templates belong to a resource module, like its strings and pictures.
void registerDialogTemplate(HINSTANCE module, UINT id, DialogTemplate dialog);
// Null when the module (the host's for null) holds no template of that id.
const DialogTemplate* findDialogTemplate(HINSTANCE module, UINT id);

} // namespace platform::gui
