#pragma once

#include "platform/gui/GdiTypes.h"

#include <functional>
#include <optional>

class CWnd;

// Colour dialog flags.
inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;

// The platform's colour dialog: the operator picks any colour, starting from
// the given one. OK gives IDOK and the picked colour; cancelling or closing
// gives IDCANCEL and leaves the initial colour.
class CColorDialog {
public:
    struct Request {
        COLORREF initial = 0;
        DWORD flags = 0;
        CWnd* parent = nullptr;
    };
    // Answers the dialog in place of the operator: a colour for OK, nothing
    // for cancel.
    using Answerer = std::function<std::optional<COLORREF>(const Request&)>;

    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);

    // While an answerer is set no dialog opens; an empty one gives the
    // operator the dialogs back. Returns the one replaced.
    static Answerer SetAnswerer(Answerer answerer);

    int DoModal();
    COLORREF GetColor() const { return m_color; }

private:
    Request m_request;
    COLORREF m_color;
};
