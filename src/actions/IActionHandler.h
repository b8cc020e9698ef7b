#pragma once

#include "actions/ActionEnums.h"

#include <cstdint>
#include <map>

// The single dispatch point of the system's actions. For each action type at
// most one handler is registered at a time: a handler registers itself when
// it is built (replacing the one before, which is not told) and unregisters
// when it is destroyed. The console front end hands every accepted action to
// the static HandleAction, which passes it to the handler of its type; an
// action of a type without a handler is dropped.
//
// Not synchronised: registration, removal and dispatch stay on one thread
// (the GUI thread in the host), or their callers serialise them.
class IActionHandler {
public:
    IActionHandler(const IActionHandler& other);
    IActionHandler& operator=(const IActionHandler& other);

    static void HandleAction(ActionType type, int action, int param1, int param2);

    // Milliseconds since the last action or reported user activity; right
    // across the wrap of the 32-bit tick counter.
    static int TimeSinceLastAction();
    static void UserActivity();

protected:
    using HandlerMap = std::map<ActionType, IActionHandler*>;

    explicit IActionHandler(ActionType type);
    virtual ~IActionHandler();

    virtual void HandleAction(int action, int param1, int param2) = 0;
    // Asked only of the 3-D handler, to decide whether zone actions with a
    // 3-D counterpart go to it instead of the zone handler.
    virtual bool HandlerActive();

    static bool HandlerActive(ActionType type);

    // The registered handlers, not owned. Built on first use, so a handler
    // that is a static object of any library finds it ready; destroyed with
    // this library, after every library that links against it.
    static HandlerMap& m_handlers();

    static uint32_t m_lastAction;
};
