/*
 * Sends each wait to the function set for its kind in one source shared by the whole process, or
 * really waits when that function is empty.
 */
#include "Reporting/ReportClock.h"

#include <QProcess>

#include <chrono>
#include <thread>
#include <utility>

namespace {

ReportClock::Source& reportClockSource()
{
    // Built at the first call, so a caller during static initialisation finds it ready.
    static ReportClock::Source source;
    return source;
}

} // namespace

void ReportClock::sleep(unsigned milliseconds)
{
    if (reportClockSource().sleep) {
        reportClockSource().sleep(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool ReportClock::waitForProcess(QProcess& process, int milliseconds)
{
    if (reportClockSource().waitForProcess)
        return reportClockSource().waitForProcess(process, milliseconds);
    return process.waitForFinished(milliseconds);
}

void ReportClock::setSource(Source source)
{
    reportClockSource() = std::move(source);
}

void ReportClock::reset()
{
    // Two empty functions bring both real waits back.
    reportClockSource() = Source();
}
