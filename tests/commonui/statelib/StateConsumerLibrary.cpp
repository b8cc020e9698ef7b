/*
 * Keeps a system-state consumer as a static object of this library and lets a test read what it
 * received or raise an event from here. LibraryConsumer does no connecting itself, so delivery
 * depends on its base class.
 */
#include "StateConsumerLibrary.h"

#include "commonui/IStateChangeConsumer.h"

namespace {

class LibraryConsumer : public ISystemStateConsumer {
public:
    void OnStateChange(ESystemStateChange code, bool value) override
    {
        ++count;
        lastCode = code;
        lastValue = value;
    }

    int count = 0;
    // Code 0 is just a starting value; only count tells whether an event has arrived.
    ESystemStateChange lastCode = ESystemStateChange(0);
    bool lastValue = false;
};

LibraryConsumer g_consumer;

} // namespace

int LibrarySystemStateCount()
{
    return g_consumer.count;
}

ESystemStateChange LibrarySystemStateLastCode()
{
    return g_consumer.lastCode;
}

bool LibrarySystemStateLastValue()
{
    return g_consumer.lastValue;
}

void LibraryRaiseSystemState(ESystemStateChange code, bool value)
{
    ISystemStateConsumer::m_onStateChangeSignal(code, value);
}
