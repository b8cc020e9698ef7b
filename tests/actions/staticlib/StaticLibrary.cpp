#include "StaticLibrary.h"

#include "actions/ActionState.h"
#include "actions/IActionHandler.h"
#include "actions/IActionStateConsumer.h"

#include <memory>

namespace {

class CountingHandler : public IActionHandler {
public:
    explicit CountingHandler(ActionType type) : IActionHandler(type) {}
    ~CountingHandler() override = default;

    int count = 0;
    int last = -1;

protected:
    void HandleAction(int action, int, int) override
    {
        ++count;
        last = action;
    }
};

// Built before every other static of this library, so that at exit it is
// destroyed last of them; the handler it owns then unregisters from a
// registry that must still be there.
struct KeptUntilExit {
    KeptUntilExit() {}
    std::unique_ptr<CountingHandler> handler;
} g_keptUntilExit;

class StaticConsumer : public IActionStateConsumer {
public:
    explicit StaticConsumer(const ActionStateInfo& key) { RegisterActionSignal(key); }

    int count = 0;
    int first = -1;
    int last = -1;

    void OnActionState(const ActionStateInfo&, int state) override
    {
        if (count++ == 0)
            first = state;
        last = state;
    }
    void OnActionText(const ActionStateInfo&, const std::wstring&, const std::wstring&) override {}
};

const ActionStateInfo& StaticKey()
{
    static const ActionStateInfo key(L"Static Library", ActionStateType(1), L"Generic");
    return key;
}

// Published before the consumer exists, so the consumer gets it replayed.
const bool g_published = (ActionState::Signal(StaticKey(), 1), true);
CountingHandler g_handler(ActionType(5));
StaticConsumer g_consumer(StaticKey());

} // namespace

const wchar_t* const kStaticFeedbackSender = L"Static Library";

int StaticPatientHandlerCount()
{
    return g_handler.count;
}

int StaticPatientHandlerLastAction()
{
    return g_handler.last;
}

void StaticLibraryKeepHandlerUntilExit(ActionType type)
{
    g_keptUntilExit.handler = std::make_unique<CountingHandler>(type);
}

int StaticKeptHandlerCount()
{
    return g_keptUntilExit.handler ? g_keptUntilExit.handler->count : -1;
}

int StaticConsumerStateCount()
{
    return g_consumer.count;
}

int StaticConsumerLastState()
{
    return g_consumer.last;
}

int StaticConsumerFirstState()
{
    return g_consumer.first;
}
