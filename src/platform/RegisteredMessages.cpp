#include "platform/RegisteredMessages.h"

#include <map>
#include <mutex>
#include <string>

namespace {

constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr UINT kLastRegisteredMessage = 0xFFFF;

struct MessageNames {
    std::mutex mutex;
    std::map<std::wstring, UINT> numbers;
    UINT next = kFirstRegisteredMessage;
};

// Never destroyed: libraries register while they load and may look up again
// while the process ends.
MessageNames& messageNames()
{
    static auto* names = new MessageNames;
    return *names;
}

} // namespace

UINT RegisterWindowMessage(const wchar_t* name)
{
    if (!name || !*name)
        return 0;
    MessageNames& names = messageNames();
    std::lock_guard lock(names.mutex);
    const auto [it, added] = names.numbers.try_emplace(name, names.next);
    if (!added)
        return it->second;
    if (names.next > kLastRegisteredMessage) {
        names.numbers.erase(it);
        return 0;
    }
    return names.next++;
}
