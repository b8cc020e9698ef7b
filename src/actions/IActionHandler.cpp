/*
 * Keeps one handler per action type and routes each action to it, noting the time of the last
 * activity on the way. Constructors and destructors maintain the map that HandleAction searches.
 */
#include "actions/IActionHandler.h"

#include "actions/CProActionCollection.h"
#include "actions/TickCount.h"

namespace {
constexpr ActionType kZoneType = ActionType(1);
constexpr ActionType k3DType = ActionType(2);
} // namespace

// Starts at load time, so TimeSinceLastAction has a meaningful origin before the first action.
uint32_t IActionHandler::m_lastAction = TickCount::Now();

IActionHandler::HandlerMap& IActionHandler::m_handlers()
{
    static HandlerMap handlers;
    return handlers;
}

IActionHandler::IActionHandler(ActionType type)
{
    m_handlers()[type] = this;
}

// A copy serves no type: only construction for a type registers.
IActionHandler::IActionHandler(const IActionHandler&) {}

IActionHandler& IActionHandler::operator=(const IActionHandler&)
{
    return *this;
}

IActionHandler::~IActionHandler()
{
    HandlerMap& handlers = m_handlers();
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        // Compares the object, not its type: a handler that was replaced finds no entry and leaves
        // its successor registered.
        if (it->second == this) {
            handlers.erase(it);
            return;
        }
    }
}

bool IActionHandler::HandlerActive()
{
    return true;
}

bool IActionHandler::HandlerActive(ActionType type)
{
    const HandlerMap& handlers = m_handlers();
    const auto it = handlers.find(type);
    return it != handlers.end() && it->second->HandlerActive();
}

void IActionHandler::HandleAction(ActionType type, int action, int param1, int param2)
{
    m_lastAction = TickCount::Now();
    if (type == kZoneType) {
        const ThreeDCommand command = CProActionCollection::Get3DCommand(EZoneAction(action));
        // Zone 20 becomes 3-D command 79 only while the 3-D handler reports itself active;
        // otherwise type and number stay unchanged.
        if (command != -1 && HandlerActive(k3DType)) {
            m_lastAction = TickCount::Now();
            type = k3DType;
            action = command;
        }
    }
    const HandlerMap& handlers = m_handlers();
    const auto it = handlers.find(type);
    if (it != handlers.end())
        it->second->HandleAction(action, param1, param2);
}

int IActionHandler::TimeSinceLastAction()
{
    // Unsigned subtraction survives the wrap: from 0xFFFFFFFB to 5 gives 10.
    const uint32_t elapsed = TickCount::Now() - m_lastAction;
    return static_cast<int>(elapsed);
}

void IActionHandler::UserActivity()
{
    m_lastAction = TickCount::Now();
}
