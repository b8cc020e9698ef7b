/*
 * Collects command items and shows them as a Qt menu, turning the result into a command number.
 * TrackPopupMenu hands the request to one answerer shared by all menus, with askOperatorForCommand
 * as the way to ask on screen.
 */
#include "platform/gui/CMenu.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/DialogAnswerer.h"
#include "platform/gui/GuiMessages.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace {

DialogAnswerer<CMenu::Request, UINT>& menuAnswerer()
{
    static DialogAnswerer<CMenu::Request, UINT> answerer;
    return answerer;
}

std::optional<UINT> askOperatorForCommand(const CMenu::Request& request)
{
    QMenu menu;
    // The command id travels as the action's data, so the answer does not depend on text or
    // position.
    for (const auto& [id, text] : request.items)
        menu.addAction(QString::fromStdWString(text))->setData(id);
    QAction* chosen = menu.exec(QPoint(request.point.x, request.point.y));
    if (!chosen)
        return std::nullopt;
    // Read while menu still exists, since the menu owns the chosen action.
    return chosen->data().toUInt();
}

} // namespace

BOOL CMenu::CreatePopupMenu()
{
    m_request = {};
    return true;
}

BOOL CMenu::AppendMenu(UINT, UINT id, const wchar_t* text)
{
    m_request.items.emplace_back(id, text ? text : L"");
    return true;
}

UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* window)
{
    m_request.point = {x, y};
    const std::optional<UINT> chosen = menuAnswerer().ask(m_request, askOperatorForCommand);
    // Zero stands for a dismissed menu, so an item with id 0 can't be told from no choice.
    const UINT command = chosen.value_or(0);
    if (flags & TPM_RETURNCMD)
        return command;
    if (command && window && window->GetSafeHwnd())
        window->SendMessage(WM_COMMAND, command, 0);
    return command != 0;
}

CMenu::Answerer CMenu::SetAnswerer(Answerer answerer)
{
    return menuAnswerer().set(std::move(answerer));
}
