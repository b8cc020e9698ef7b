#pragma once

#include "platform/disc/IsoTreeKit.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace burn {
struct burn_drive;
}

namespace platform {

class LibburnDrive;

// The disc kit over the machine's optical drives: libburn finds, grabs,
// blanks, writes and ejects them; libisoburn reads a medium's status, its
// next writable address and its last session the same way for sequential
// media (CD-R, DVD-R: sessions in the table of contents) and overwritable
// ones (DVD+RW, DVD-RAM, files: the newest session's descriptors at block
// 0); trees and images are libisofs's (IsoTree).
//
// Besides the drives libburn finds, pseudo drives may be named by path: a
// file or block device that libburn writes like an overwritable medium
// (its "stdio:" drives), listed after the machine's drives. One that
// cannot be written (a read-only descriptor "/dev/fd/N") is listed without
// the writer answer. Grabbing a drive closes its open tray.
class LibburnDiscKit : public IsoTreeKit {
public:
    explicit LibburnDiscKit(std::vector<std::string> pseudoDrives = {});
    ~LibburnDiscKit() override;
    LibburnDiscKit(const LibburnDiscKit&) = delete;
    LibburnDiscKit& operator=(const LibburnDiscKit&) = delete;

    // The number of optical drives libburn finds on this machine (no
    // pseudo drives); -1 when libburn cannot start.
    static int machineDriveCount();

    int upStart() override;
    void shutDown() override {}
    int enumerateDevices(const std::function<void(int, const DiscAddress&)>& perDevice) override;
    int deviceName(const DiscAddress& address, std::string& name) override;

    int createGrabber(std::unique_ptr<DiscGrabber>& grabber, DiscKitError& error, DiscKitCallback callback,
                      const DiscAddress& address) override;
    int deviceInformation(DiscGrabber& grabber, std::string& vendor, std::string& product, std::string& revision,
                          uint32_t& cacheBytes) override;
    int supportedMedia(DiscGrabber& grabber, bool answers[10]) override;
    int probeWriteModes(DiscGrabber& grabber, DiscKitError& error, bool& trackAtOnce, bool& sessionAtOnce,
                        bool& discAtOncePq, bool& discAtOnceRaw) override;
    int testUnitReady(DiscGrabber& grabber, DiscKitError& error) override;
    int getBufferUnderrunProtection(DiscGrabber& grabber, DiscKitError& error, bool& enabled,
                                    bool& supported) override;
    int setBufferUnderrunProtection(DiscGrabber& grabber, DiscKitError& error, bool enabled) override;
    int setSpeeds(DiscGrabber& grabber, DiscKitError& error, uint32_t read, uint32_t write) override;
    int getSpeeds(DiscGrabber& grabber, DiscKitError& error, DiscSpeeds& speeds) override;
    int trackInformation(DiscGrabber& grabber, DiscKitError& error, DiscTrackInformation& track) override;
    int discInformation(DiscGrabber& grabber, DiscKitError& error, DiscInformation& disc) override;
    int discType(DiscGrabber& grabber) override;
    int lastTrack(DiscGrabber& grabber, DiscKitError& error, uint8_t& track) override;
    int importTrack(DiscGrabber& grabber, DiscTree& tree, uint8_t track, DiscKitError& error) override;
    int erase(DiscGrabber& grabber, DiscKitError& error) override;
    int powerCalibration(DiscGrabber& grabber, DiscKitError& error) override;
    void setDvd(bool) override {}
    int trackAtOnceFromTree(DiscGrabber& grabber, DiscKitError& error, DiscTree& tree) override;
    int closeSession(DiscGrabber& grabber, DiscKitError& error) override;
    int eject(DiscGrabber& grabber, DiscKitError& error) override;

private:
    struct Listed {
        DiscAddress address;
        std::string burnAddress;  // "/dev/sr0", "stdio:/path"
    };
    // The grabber's drive, or null with the error filled once it was
    // given back.
    static LibburnDrive* held(DiscGrabber& grabber, DiscKitError& error, burn::burn_drive*& drive);
    // The machine's drives; false when libburn cannot scan now.
    static bool scanMachine(std::vector<Listed>& listed);
    void scan();
    const Listed* listedAt(const DiscAddress& address) const;

    std::vector<std::string> m_pseudoDrives;
    std::mutex m_mutex;
    std::vector<Listed> m_listed;
    bool m_started = false;
};

} // namespace platform
