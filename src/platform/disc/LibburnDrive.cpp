#include "platform/disc/LibburnDrive.h"

#include <cstdint>

// libisoburn's header needs libburn's and libisofs's declarations first.
#include <libisofs/libisofs.h>
#include <libisoburn/libisoburn.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

namespace {

// libburn reports on its own jobs only when asked.
constexpr auto kLibburnDrivePoll = std::chrono::milliseconds(20);

// By libburn address; libburn would let a pseudo drive be grabbed twice.
std::set<std::string>& libburnDrivesHeld()
{
    static std::set<std::string> held;
    return held;
}

// The last queued libburn message, the queue emptied.
std::string libburnDriveMessage(int& code)
{
    char text[BURN_MSGS_MESSAGE_LEN] = {};
    char severity[80] = {};
    int osErrno = 0;
    int found = 0;
    std::string last;
    while (burn::burn_msgs_obtain(const_cast<char*>("SORRY"), &found, text, &osErrno, severity) == 1) {
        last = text;
        code = found;
    }
    return last;
}

} // namespace

namespace platform {

namespace libburnkit {

bool start()
{
    static const bool started = [] {
        char message[1024] = {};
        if (isoburn_initialize(message, 0) != 1)
            return false;
        // Messages are collected for the kit's error texts, never printed.
        burn::burn_msgs_set_severities(const_cast<char*>("SORRY"), const_cast<char*>("NEVER"),
                                       const_cast<char*>(""));
        // A file opened only for reading ("/dev/fd/N") is a reader, not a
        // writer.
        burn::burn_allow_drive_role_4(1 | 2);
        return true;
    }();
    return started;
}

std::mutex& driveListMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool anyHeld()
{
    return !libburnDrivesHeld().empty();
}

bool held(const std::string& address)
{
    return libburnDrivesHeld().count(address) > 0;
}

::burn_drive* isoDrive(burn::burn_drive* drive)
{
    return reinterpret_cast<::burn_drive*>(drive);
}

int failed(DiscKitError& error, const std::string& what)
{
    int code = 0;
    const std::string message = libburnDriveMessage(code);
    error.text = message.empty() ? what : what + ": " + message;
    error.status = code;
    return kFailure;
}

void waitUntilIdle(burn::burn_drive* drive, const Progress& onProgress)
{
    burn::burn_progress progress{};
    for (burn::burn_drive_status status = burn::burn_drive_get_status(drive, &progress);
         status != burn::BURN_DRIVE_IDLE; status = burn::burn_drive_get_status(drive, &progress)) {
        if (onProgress)
            onProgress(status, progress);
        std::this_thread::sleep_for(kLibburnDrivePoll);
    }
}

} // namespace libburnkit

LibburnDrive::LibburnDrive(burn::burn_drive_info* infos, std::string address, DiscKitCallback callback)
    : m_infos(infos), m_address(std::move(address)), m_callback(std::move(callback))
{
    libburnDrivesHeld().insert(m_address);
}

LibburnDrive::~LibburnDrive()
{
    giveBack(false);
}

void LibburnDrive::report(int code) const
{
    if (!m_callback)
        return;
    DiscKitEvent event;
    event.code = code;
    m_callback(event);
}

void LibburnDrive::giveBack(bool eject)
{
    if (!m_infos)
        return;
    std::lock_guard lock(libburnkit::driveListMutex());
    isoburn_drive_release(libburnkit::isoDrive(drive()), eject ? 1 : 0);
    // Freeing the whole list would drop every drive of the process,
    // including those other grabbers hold.
    burn::burn_drive_info_forget(&m_infos[0], 0);
    std::free(m_infos);
    m_infos = nullptr;
    libburnDrivesHeld().erase(m_address);
}

bool LibburnDrive::reassess()
{
    std::lock_guard lock(libburnkit::driveListMutex());
    return m_infos
        && isoburn_drive_aquire(reinterpret_cast<::burn_drive_info**>(&m_infos), m_address.data(), 0x100 | 1) == 1;
}

} // namespace platform
