#pragma once

#include "platform/Message.h"
#include "platform/gui/DialogResults.h"

#include <functional>
#include <string>

// Buttons (one value under MB_TYPEMASK) and icon (one under MB_ICONMASK) of
// a message box.
inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_YESNOCANCEL = 0x03;
inline constexpr UINT MB_YESNO = 0x04;
inline constexpr UINT MB_TYPEMASK = 0x0F;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr UINT MB_ICONMASK = 0xF0;
// The box stays above every window; with MB_TOPMOST also above other programs.
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TOPMOST = 0x40000;

namespace platform::gui {

struct MessageBoxRequest {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = MB_OK;
};

// Answers a message box in place of the operator: returns the button's id.
using MessageBoxAnswerer = std::function<int(const MessageBoxRequest&)>;

// While an answerer is set every message box goes to it and no window opens;
// an empty one gives the operator the boxes back. Returns the one replaced.
MessageBoxAnswerer setMessageBoxAnswerer(MessageBoxAnswerer answerer);

// Shows the text modally on the GUI thread and returns the button pressed:
// IDOK for MB_OK, IDYES or IDNO for MB_YESNO, IDYES, IDNO or IDCANCEL for
// MB_YESNOCANCEL (closing the box counts as IDOK, IDNO and IDCANCEL). The owner is disabled meanwhile.
int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type = MB_OK);

} // namespace platform::gui
