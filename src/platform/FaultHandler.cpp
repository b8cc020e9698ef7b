#include "platform/FaultHandler.h"

#include <ucontext.h>

#include <initializer_list>

namespace {

platform::FaultCallback g_callback = nullptr;
// Large enough for the crash report's own frames, which keep their
// buffers in static storage.
alignas(16) char g_alternateStack[256 * 1024];

constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kStackOverflow = 0xC00000FD;

struct CodeEntry {
    int signal;
    int code; // si_code, or 0 for any
    uint32_t exception;
};

// The first entry that matches the signal and its si_code wins.
constexpr CodeEntry kCodes[] = {
    {SIGFPE, FPE_INTDIV, 0xC0000094},  {SIGFPE, FPE_INTOVF, 0xC0000095},  {SIGFPE, FPE_FLTDIV, 0xC000008E},
    {SIGFPE, FPE_FLTOVF, 0xC0000091},  {SIGFPE, FPE_FLTUND, 0xC0000093},  {SIGFPE, FPE_FLTRES, 0xC000008F},
    {SIGFPE, FPE_FLTINV, 0xC0000090},  {SIGFPE, FPE_FLTSUB, 0xC000008C},  {SIGFPE, 0, 0xC0000090},
    {SIGBUS, BUS_ADRALN, 0x80000002},  {SIGBUS, 0, 0xC0000006},          {SIGILL, ILL_PRVOPC, 0xC0000096},
    {SIGILL, ILL_PRVREG, 0xC0000096},  {SIGILL, 0, 0xC000001D},          {SIGTRAP, 0, 0x80000003},
    {SIGINT, 0, 0x40010005},           {SIGSEGV, 0, kAccessViolation},
};

const ucontext_t* userContext(const void* context)
{
    return static_cast<const ucontext_t*>(context);
}

// Faults in progress: the callback's own fault comes back here, since no
// fault signal is blocked while the callback runs.
volatile sig_atomic_t g_depth = 0;

void onSignal(int signal, siginfo_t* info, void* context)
{
    // The callback hears of a fault of its own once, so that it can keep
    // what it had done; a fault beyond that ends the process at once.
    g_depth = g_depth + 1;
    if (g_callback && g_depth <= 2)
        g_callback(signal, info, context);
    // Raised again with the default action, the signal ends the process as
    // it would have without us.
    ::signal(signal, SIG_DFL);
    raise(signal);
}

} // namespace

namespace platform {

void installFaultHandler(FaultCallback callback)
{
    g_callback = callback;
    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signal, &action, nullptr);
}

FaultDescription describeFault(int signal, const siginfo_t* info, const void* context)
{
    FaultDescription fault;
    const int code = info ? info->si_code : 0;
    for (const CodeEntry& entry : kCodes) {
        if (entry.signal == signal && (entry.code == 0 || entry.code == code)) {
            fault.code = entry.exception;
            break;
        }
    }
    if (fault.code != kAccessViolation || !info)
        return fault;
    fault.address = reinterpret_cast<uint64_t>(info->si_addr);
    const ThreadRegisters registers = registersOf(context);
    // A fault just below the stack pointer is the stack running out.
    if (registers.rsp && fault.address < registers.rsp + 4096 && fault.address + 65536 > registers.rsp) {
        fault.code = kStackOverflow;
        return fault;
    }
    fault.accessViolation = true;
    // Bit 1 of the page-fault error code: the access was a write.
    fault.write = context && (userContext(context)->uc_mcontext.gregs[REG_ERR] & 2) != 0;
    return fault;
}

ThreadRegisters registersOf(const void* context)
{
    ThreadRegisters r;
    if (!context)
        return r;
    const greg_t* g = userContext(context)->uc_mcontext.gregs;
    const auto u = [](greg_t value) { return static_cast<uint64_t>(value); };
    r.rdi = u(g[REG_RDI]);
    r.rsi = u(g[REG_RSI]);
    r.rax = u(g[REG_RAX]);
    r.rbx = u(g[REG_RBX]);
    r.rcx = u(g[REG_RCX]);
    r.rdx = u(g[REG_RDX]);
    r.rip = u(g[REG_RIP]);
    r.rbp = u(g[REG_RBP]);
    r.rsp = u(g[REG_RSP]);
    r.eflags = u(g[REG_EFL]);
    // cs, gs and fs in the low 48 bits, ss in the top 16.
    r.cs = static_cast<uint16_t>(u(g[REG_CSGSFS]) & 0xFFFF);
    r.ss = static_cast<uint16_t>(u(g[REG_CSGSFS]) >> 48);
    return r;
}

} // namespace platform
