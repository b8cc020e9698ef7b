#pragma once

#include "platform/gui/CFont.h"
#include "platform/gui/GdiTypes.h"

#include <functional>
#include <optional>
#include <string>

class CWnd;

// Font dialog flags.
inline constexpr DWORD CF_SCREENFONTS = 0x00000001;
inline constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
inline constexpr DWORD CF_EFFECTS = 0x00000100;
inline constexpr DWORD CF_NOSCRIPTSEL = 0x00800000;

// The platform's font dialog: the operator picks a face, style, size and
// (with CF_EFFECTS) a colour, starting from the given font. OK gives IDOK
// and the choice; cancelling or closing gives IDCANCEL and leaves the
// initial values.
class CFontDialog {
public:
    struct Request {
        LOGFONTW font;
        COLORREF colour = 0;
        DWORD flags = 0;
        CWnd* parent = nullptr;
    };
    struct Choice {
        std::wstring face;
        // Tenths of a point.
        int size = 0;
        int weight = FW_NORMAL;
        bool italic = false;
        COLORREF colour = 0;
    };
    // Answers the dialog in place of the operator: a choice for OK, nothing
    // for cancel.
    using Answerer = std::function<std::optional<Choice>(const Request&)>;

    explicit CFontDialog(const LOGFONTW* initial = nullptr, DWORD flags = CF_SCREENFONTS, CWnd* parent = nullptr);

    // While an answerer is set no dialog opens; an empty one gives the
    // operator the dialogs back. Returns the one replaced.
    static Answerer SetAnswerer(Answerer answerer);

    // The colour shown first, with CF_EFFECTS.
    void SetColor(COLORREF colour) { m_request.colour = colour; }

    int DoModal();
    std::wstring GetFaceName() const { return m_choice.face; }
    // Tenths of a point.
    int GetSize() const { return m_choice.size; }
    int GetWeight() const { return m_choice.weight; }
    bool IsBold() const { return m_choice.weight >= FW_BOLD; }
    bool IsItalic() const { return m_choice.italic; }
    COLORREF GetColor() const { return m_choice.colour; }

private:
    Request m_request;
    Choice m_choice;
};
