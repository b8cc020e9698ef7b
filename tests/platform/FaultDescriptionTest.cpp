#include "platform/FaultHandler.h"

#include <gtest/gtest.h>

#include <ucontext.h>
#include <unistd.h>

namespace {

void say(const char* text, size_t length)
{
    ssize_t ignored = ::write(STDERR_FILENO, text, length);
    (void)ignored;
}

// Faults on its first call, as a crash report that meets bad memory would.
void faultingCallback(int, siginfo_t*, void*)
{
    static volatile sig_atomic_t calls = 0;
    calls = calls + 1;
    if (calls == 1) {
        say("first fault\n", 12);
        // Not null, so the sanitizers let the store fault.
        *reinterpret_cast<volatile int*>(uintptr_t{16}) = 1;
    }
    say("its own fault\n", 14);
}

TEST(FaultHandlerTest, TheCallbackHearsOfAFaultOfItsOwnOnceBeforeItEndsTheProcess)
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer holds back a signal raised inside a handler until the
    // handler returns, so the nested fault cannot be seen there; the
    // address-sanitized build checks it.
    GTEST_SKIP() << "nested faults are not delivered under ThreadSanitizer";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::installFaultHandler(&faultingCallback);
            raise(SIGSEGV); // the same signal as the callback's own fault
        },
        ::testing::KilledBySignal(SIGSEGV), "first fault\nits own fault\n");
}

TEST(FaultDescriptionTest, SignalsMapToExceptionCodes)
{
    const struct {
        int signal;
        int code;
        uint32_t expected;
    } cases[] = {
        {SIGFPE, FPE_INTDIV, 0xC0000094}, {SIGFPE, FPE_INTOVF, 0xC0000095}, {SIGFPE, FPE_FLTDIV, 0xC000008E},
        {SIGFPE, FPE_FLTINV, 0xC0000090}, {SIGBUS, BUS_ADRALN, 0x80000002}, {SIGBUS, BUS_ADRERR, 0xC0000006},
        {SIGILL, ILL_PRVOPC, 0xC0000096}, {SIGILL, ILL_ILLOPC, 0xC000001D}, {SIGTRAP, TRAP_BRKPT, 0x80000003},
        {SIGABRT, 0, 0},
    };
    for (const auto& c : cases) {
        siginfo_t info{};
        info.si_code = c.code;
        EXPECT_EQ(platform::describeFault(c.signal, &info, nullptr).code, c.expected) << c.signal << " " << c.code;
    }
}

TEST(FaultDescriptionTest, AccessViolationsCarryAddressAndDirection)
{
    ucontext_t context{};
    context.uc_mcontext.gregs[REG_RSP] = 0x7fff00000000;
    siginfo_t info{};
    info.si_addr = reinterpret_cast<void*>(uintptr_t{0x10});
    for (const bool write : {false, true}) {
        context.uc_mcontext.gregs[REG_ERR] = write ? 6 : 4;
        const platform::FaultDescription fault = platform::describeFault(SIGSEGV, &info, &context);
        EXPECT_EQ(fault.code, 0xC0000005u);
        EXPECT_TRUE(fault.accessViolation);
        EXPECT_EQ(fault.write, write);
        EXPECT_EQ(fault.address, 0x10u);
    }
    // Just below the stack pointer: the stack has run out.
    info.si_addr = reinterpret_cast<void*>(uintptr_t{0x7fff00000000 - 64});
    const platform::FaultDescription overflow = platform::describeFault(SIGSEGV, &info, &context);
    EXPECT_EQ(overflow.code, 0xC00000FDu);
    EXPECT_FALSE(overflow.accessViolation);
}

} // namespace
