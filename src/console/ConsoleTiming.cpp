#include "console/ConsoleTiming.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<double> g_consoleTimingScale{1.0};

} // namespace

void ConsoleTiming::SetScale(double scale)
{
    g_consoleTimingScale = scale > 0.0 && scale <= 1.0 ? scale : 1.0;
}

double ConsoleTiming::Scale()
{
    return g_consoleTimingScale;
}

unsigned long ConsoleTiming::Scaled(unsigned long milliseconds)
{
    if (milliseconds == 0)
        return 0;
    const auto scaled = static_cast<unsigned long>(static_cast<double>(milliseconds) * g_consoleTimingScale + 0.5);
    return scaled == 0 ? 1 : scaled;
}

unsigned long ConsoleTiming::ScaledReplyTimeout(unsigned long milliseconds)
{
    constexpr unsigned long floor = 500;
    return std::max(Scaled(milliseconds), std::min(milliseconds, floor));
}

void ConsoleTiming::Sleep(unsigned long milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(Scaled(milliseconds)));
}
