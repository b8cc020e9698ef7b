#pragma once

#include "platform/disc/IsoTreeKit.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

// A medium as the simulated kit shows it. Unset values follow the drive's
// image file the way a pseudo-drive over a file does: an empty or missing
// file is a blank, erasable medium written from block 32; a file holding
// an image is appendable after its end.
struct SimulatedMedium {
    bool present = true;
    std::optional<bool> erasable;
    std::optional<int> status;
    int type = 3;
    std::optional<uint32_t> freeBlocks;
    uint32_t capacityBlocks = 359844;
    bool trackAtOnce = true;
    bool bufferUnderrunSupported = true;
    // Operations that answer an exception: "CreateTree", "Grabber",
    // "ProbeSupportedWriteModes", "TestUnitReady", "GetBUP", "SetBUP",
    // "SetSpeeds", "GetSpeeds", "GetTrackInformation", "GetDiscInformation",
    // "GetLastTrack", "ImportTrack", "GetRoot", "Add", "Erase",
    // "BuildImage", "TrackAtOnceFromTree", "CloseSession", "Eject",
    // "DeviceName", "UpStart".
    std::set<std::string> failing;
};

struct SimulatedDrive {
    DiscAddress address;
    std::string root;       // the drive's root folder
    std::string vendor = "KVZ";
    std::string product = "Simulated writer";
    bool answers[10] = {true, true, true, true, true, true, true, true, true, true};
    std::string imageFile;  // where the written medium lies
    SimulatedMedium medium;
};

// What the tests and the simulated kit share: the drives and what the kit
// did to them.
struct SimulatedDiscState {
    std::mutex mutex;
    std::vector<SimulatedDrive> drives;
    int erased = 0;
    int ejected = 0;
    int dvdSettings = 0;
    int liveObjects = 0;
    // Called on the caller's thread before each operation that can be set
    // to fail, with its name; set before the kit is used.
    std::function<void(const std::string&)> onCall;
};

// A disc kit whose drives are image files; trees and images are real
// ISO9660/Joliet images made by libisofs.
class SimulatedDiscKit : public IsoTreeKit {
public:
    explicit SimulatedDiscKit(std::shared_ptr<SimulatedDiscState> state);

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
    void setDvd(bool dvd) override;
    int trackAtOnceFromTree(DiscGrabber& grabber, DiscKitError& error, DiscTree& tree) override;
    int closeSession(DiscGrabber& grabber, DiscKitError& error) override;
    int eject(DiscGrabber& grabber, DiscKitError& error) override;

protected:
    std::unique_ptr<IsoTree> newTree(DiscKitCallback callback) override;
    int treeCallFailure(const char* operation, DiscKitError& error) override;

private:
    class Grabber;
    SimulatedDrive* driveAt(const DiscAddress& address);
    // True, with the error filled, when the operation is set to fail.
    bool fails(const Grabber* grabber, const char* operation, DiscKitError& error);
    // Blocks the image file holds, rounded up to a 16-block boundary.
    uint32_t usedBlocks(const SimulatedDrive& drive) const;

    std::shared_ptr<SimulatedDiscState> m_state;
};

} // namespace platform
