#pragma once

#include "platform/HandleTable.h"

#include <cstdint>

// Mutexes and events that code finds by name, kept in a registry of this
// process: nothing outside the process can open them, so no other program
// can stall or stop a thread that waits on them.
//
// Mutexes are recursive and owned by a thread; only the owner releases them.
// When the owner ends while holding one, the mutex is abandoned: the next
// wait that takes it reports kWaitAbandoned (and owns it). Events are manual
// reset (signalled until reset) or auto reset (a wait that sees the signal
// consumes it).
namespace platform::named {

inline constexpr uint32_t kWaitObject0 = 0;
inline constexpr uint32_t kWaitAbandoned = 0x80;
inline constexpr uint32_t kWaitTimeout = 0x102;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;
inline constexpr int kInfinite = -1;

// A null or empty name makes an object of its own. A name already in use
// opens that object (initialOwner and the event's arguments are then
// ignored); null when the name belongs to an object of the other kind.
Handle createMutex(const wchar_t* name, bool initialOwner);
Handle createEvent(const wchar_t* name, bool manualReset, bool initialState);
// The object lives while any handle to it is open.
bool closeHandle(Handle handle);
// Whether an open object carries this name.
bool exists(const wchar_t* name);

// False when the calling thread does not own the mutex.
bool releaseMutex(Handle mutex);
// Whether the calling thread holds the mutex now; false for a handle that
// is not an open mutex.
bool ownedByCallingThread(Handle mutex);
bool setEvent(Handle event);
bool resetEvent(Handle event);

// Waits for one mutex or event; milliseconds < 0 waits without end.
uint32_t waitForOne(Handle object, int milliseconds);
// The first of the objects that is free or signalled is taken: the result is
// kWaitObject0 (or kWaitAbandoned) plus its index. kWaitFailed for no object
// or one that is not open.
uint32_t waitForAny(const Handle* objects, unsigned count, int milliseconds);
// Takes all the objects in one step, only when every one of them is free or
// signalled at once; until then none of them is held.
uint32_t waitForAll(const Handle* objects, unsigned count, int milliseconds);

} // namespace platform::named
