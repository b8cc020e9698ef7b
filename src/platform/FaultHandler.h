#pragma once

#include <csignal>
#include <cstdint>

namespace platform {

// The fatal signals a program can meet on its own (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) stand in for the system's unhandled exceptions. The
// callback runs on an alternate stack of the installing thread (so that a
// stack overflow there can still be reported) and on the faulting thread's
// own stack elsewhere; once it returns, the signal takes its default action
// and ends the process. A fault raised while the callback runs comes into
// the callback once more, on top of the first call, so that it can save what
// it had done; that signal then ends the process. A third ends it at once.
using FaultCallback = void (*)(int signal, siginfo_t* info, void* context);
void installFaultHandler(FaultCallback callback);

// The exception code of the system's exception records for a signal, and
// the access-violation details where there are some.
struct FaultDescription {
    uint32_t code = 0;
    bool accessViolation = false;
    bool write = false;
    uint64_t address = 0;
};
FaultDescription describeFault(int signal, const siginfo_t* info, const void* context);

// x86-64 registers of the interrupted thread.
struct ThreadRegisters {
    uint64_t rdi = 0, rsi = 0, rax = 0, rbx = 0, rcx = 0, rdx = 0, rip = 0, rbp = 0, rsp = 0, eflags = 0;
    uint16_t cs = 0, ss = 0;
};
ThreadRegisters registersOf(const void* context);

} // namespace platform
