#include "dravel/dravel.h"

#include "dravel/commonconsole.h"
#include "dravel/quarroconsole.h"
#include "dravel/wqzconsole.h"

#include <exception>
#include <memory>
#include <string>

namespace dravel_exports {

// The console made by dravelInit; null before it and after dravelShutdown.
commonconsole* currentConsole = nullptr;

// The internal value of an SDK LED state, -1 for a state that sends nothing.
int internalLedValue(int state)
{
    static constexpr int kValues[4] = {0, 2, 3, 1};
    return state >= 0 && state <= 3 ? kValues[state] : -1;
}

// The special pattern of an SDK LED state, -1 for none.
int allLedsPattern(int state)
{
    static constexpr int kPatterns[4] = {0, 2, 3, 1};
    return state >= 0 && state <= 3 ? kPatterns[state] : -1;
}

// Runs the command with polling paused, so that on the techboard console it
// goes out between two passes.
template <typename Command>
void betweenPasses(commonconsole& console, Command command)
{
    console.pausePolling();
    command();
    console.resumePolling();
}

} // namespace dravel_exports

using dravel_exports::currentConsole;

void* dravelInit(int consoleType)
{
    if (consoleType != 2 && consoleType != 3) {
        if (currentConsole)
            currentConsole->setConsoleType(consoleType);
        return currentConsole;
    }
    // One console at a time: the earlier one ends first, with its drivers.
    dravelShutdown();
    try {
        if (consoleType == 3)
            currentConsole = new quarroconsole();
        else
            currentConsole = new wqzconsole();
    } catch (const std::exception&) {
        currentConsole = nullptr;
        return nullptr;
    }
    currentConsole->setConsoleType(consoleType);
    return currentConsole;
}

int dravelConnect(void)
{
    if (!currentConsole)
        return -1;
    return currentConsole->connect() ? 1 : 0;
}

int dravelIsConnected(void)
{
    if (!currentConsole)
        return -1;
    return currentConsole->isConnected() ? 1 : 0;
}

void dravelSetCallback(dravelEventCallback callback, void* user)
{
    if (currentConsole)
        currentConsole->setCallback(callback, user);
}

void dravelSetFirmwarePath(const char* folder)
{
    if (currentConsole)
        currentConsole->setFirmwarePath(folder ? folder : "");
}

void dravelSetAllLEDs(int state)
{
    if (!currentConsole)
        return;
    commonconsole& console = *currentConsole;
    dravel_exports::betweenPasses(console, [&] {
        const int pattern = dravel_exports::allLedsPattern(state);
        if (pattern >= 0)
            console.setAllLEDs(pattern);
    });
}

void dravelSetBacklight(int on)
{
    if (!currentConsole)
        return;
    commonconsole& console = *currentConsole;
    dravel_exports::betweenPasses(console, [&] { console.setBacklight(on ? 4 : 5); });
}

void dravelSetLEDVelmora(const char* name, int state)
{
    const int value = dravel_exports::internalLedValue(state);
    if (currentConsole && value >= 0)
        currentConsole->setLEDByName(std::string(name ? name : ""), value);
}

void dravelSetLEDQuarro(int index, int state)
{
    const int value = dravel_exports::internalLedValue(state);
    if (currentConsole && value >= 0)
        currentConsole->setLEDByIndex(index, value);
}

void dravelGetTgc(unsigned char* values)
{
    if (currentConsole)
        currentConsole->getTgc(values);
}

void dravelShutdown(void)
{
    // A console ended from its callback goes with its thread first, so that
    // its drivers are gone before new ones come.
    commonconsole::joinReleased();
    if (!currentConsole)
        return;
    commonconsole* console = currentConsole;
    currentConsole = nullptr;
    // From the callback the polling thread cannot wait for itself: it ends
    // the console once its loop has returned.
    if (console->onPollingThread()) {
        console->disconnect();
        console->releaseFromPollingThread();
        return;
    }
    // The loop must be done with the ports before they close under it.
    console->stopPolling();
    console->disconnect();
    delete console;
}
