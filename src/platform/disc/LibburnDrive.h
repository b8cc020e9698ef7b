#pragma once

#include "platform/DiscKit.h"

#include <libburn/libburn.h>

#include <functional>
#include <mutex>
#include <string>

// libisoburn's header names libburn's structures outside libburn's C++
// namespace; they are the same C structures.
struct burn_drive;

namespace platform {

// What every libburn call of the disc kit shares: libburn started once per
// process, one lock over libburn's process-wide drive list, the kit's error
// texts from libburn's messages.
namespace libburnkit {

constexpr int kFailure = 2000;

// libburn and libisoburn, started on first use; false when they cannot be.
bool start();
// Held for every scan, grab and release of a drive.
std::mutex& driveListMutex();
// Whether any drive, or the drive at address, is grabbed in this process
// (under driveListMutex).
bool anyHeld();
bool held(const std::string& address);
::burn_drive* isoDrive(burn::burn_drive* drive);
// Fills error with what failed and libburn's last message; the kit's
// failure answer.
int failed(DiscKitError& error, const std::string& what);
// Waits for the drive's background job (writing, blanking) to end.
using Progress = std::function<void(burn::burn_drive_status, const burn::burn_progress&)>;
void waitUntilIdle(burn::burn_drive* drive, const Progress& onProgress = {});

} // namespace libburnkit

// A grabbed drive: libburn's drive information and the burner's callback.
// Giving it back (ejecting, or destruction) releases the drive to other
// grabbers and processes.
class LibburnDrive : public DiscGrabber {
public:
    // Made under the drive list lock.
    LibburnDrive(burn::burn_drive_info* infos, std::string address, DiscKitCallback callback);
    ~LibburnDrive() override;
    LibburnDrive(const LibburnDrive&) = delete;
    LibburnDrive& operator=(const LibburnDrive&) = delete;

    // Null once given back.
    burn::burn_drive* drive() const { return m_infos ? m_infos[0].drive : nullptr; }
    const burn::burn_drive_info& info() const { return m_infos[0]; }
    void report(int code) const;
    void giveBack(bool eject);
    // libisoburn keeps what it learnt of the medium when it was grabbed;
    // after a change it must look again.
    bool reassess();

    bool underrunProof = false;
    bool calibrate = false;

private:
    burn::burn_drive_info* m_infos;
    std::string m_address;
    DiscKitCallback m_callback;
};

} // namespace platform
