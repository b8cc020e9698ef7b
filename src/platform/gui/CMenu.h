#pragma once

#include "platform/Message.h"
#include "platform/gui/GdiTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CWnd;

inline constexpr UINT MF_STRING = 0x0000;
// TrackPopupMenu answers the chosen command instead of sending it.
inline constexpr UINT TPM_RETURNCMD = 0x0100;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;

// A pop-up menu of commands, shown at a screen point until the operator
// chooses one or dismisses it.
class CMenu {
public:
    struct Request {
        std::vector<std::pair<UINT, std::wstring>> items;
        POINT point{};
    };
    // Answers the menu in place of the operator: a command, or nothing for
    // a dismissed menu.
    using Answerer = std::function<std::optional<UINT>(const Request&)>;

    BOOL CreatePopupMenu();
    BOOL AppendMenu(UINT flags, UINT id, const wchar_t* text);
    // With TPM_RETURNCMD the chosen command (0 when dismissed); otherwise
    // the command goes to window as WM_COMMAND and the answer is whether
    // one was chosen.
    UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* window);

    // While an answerer is set no menu shows; returns the one replaced.
    static Answerer SetAnswerer(Answerer answerer);

private:
    Request m_request;
};
