#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// The disc-burning kit the burner drives: drives found by SCSI address,
// grabbers that hold a drive, ISO9660/Joliet file trees, images built from
// them and written track-at-once. Every call that takes a DiscKitError
// answers 0 on success, else an exception number, and fills the error's
// text and status.
struct DiscKitError {
    std::string text;
    int32_t status = 31;
};

struct DiscAddress {
    uint8_t port = 0;
    uint8_t bus = 0;
    uint8_t target = 0;
    uint8_t lun = 0;
};

struct DiscTrackInformation {
    bool blank = false;
    bool nextWritableAddressValid = false;
    uint32_t freeBlocks = 0;
    uint32_t nextWritableAddress = 0;
    uint32_t trackNumber = 0;
};

// Disc status: 0 empty, 1 appendable, 2 complete; others mean the medium
// is in no state to be written.
struct DiscInformation {
    bool erasable = false;
    int status = 0;
    int lastSessionStatus = 0;
};

struct DiscSpeeds {
    uint32_t currentRead = 0;
    uint32_t maximumRead = 0;
    uint32_t currentWrite = 0;
    uint32_t maximumWrite = 0;
};

// What the kit reports to the burner while it adds names, writes and
// closes: the event codes are the burner's (0 name added ... 39).
enum DiscKitEventCode : int {
    kDiscEventNameAdded = 0,
    kDiscEventNameRemoved = 1,
    kDiscEventNameIgnored = 2,
    kDiscEventNameCollision = 3,
    kDiscEventAnalysisBegins = 4,
    kDiscEventAnalysisEnds = 5,
    kDiscEventCacheFillBegins = 6,
    kDiscEventCacheFillEnds = 7,
    kDiscEventSyncBegins = 8,
    kDiscEventSyncEnds = 9,
    kDiscEventWriteProgress = 12,
};

// A name met twice in one folder of the tree. The burner rewrites the name
// in place, which names a colliding file; for a folder it fills answer, the
// kit's collision solution: 2 merges the folder into the one there, 3 puts
// it in the place of the one there.
struct DiscNameCollision {
    bool joliet = true;
    std::wstring jolietName;
    std::string isoName;
    std::string path;
    bool folder = false;
    int answer = 2;
};

struct DiscKitEvent {
    int code = 0;
    std::string name;
    int64_t total = 0;
    int64_t done = 0;
    DiscNameCollision* collision = nullptr;
};

using DiscKitCallback = std::function<void(DiscKitEvent&)>;

// Kit objects are released through DiscKit::release.
class DiscKitObject {
public:
    virtual ~DiscKitObject() = default;
};
class DiscGrabber : public DiscKitObject {};
class DiscTree : public DiscKitObject {};
// A folder or file of a tree; owned by the tree.
class DiscNode {
public:
    virtual ~DiscNode() = default;
};

class DiscKit {
public:
    virtual ~DiscKit() = default;

    virtual int upStart() = 0;
    virtual void shutDown() = 0;
    // One call with code 10 per device.
    virtual int enumerateDevices(const std::function<void(int code, const DiscAddress&)>& perDevice) = 0;
    // A name whose first four characters are a device prefix, then the drive.
    virtual int deviceName(const DiscAddress& address, std::string& name) = 0;

    virtual int createGrabber(std::unique_ptr<DiscGrabber>& grabber, DiscKitError& error, DiscKitCallback callback,
                              const DiscAddress& address) = 0;
    virtual int deviceInformation(DiscGrabber& grabber, std::string& vendor, std::string& product,
                                  std::string& revision, uint32_t& cacheBytes) = 0;
    virtual int supportedMedia(DiscGrabber& grabber, bool answers[10]) = 0;
    virtual int probeWriteModes(DiscGrabber& grabber, DiscKitError& error, bool& trackAtOnce, bool& sessionAtOnce,
                                bool& discAtOncePq, bool& discAtOnceRaw) = 0;
    virtual int testUnitReady(DiscGrabber& grabber, DiscKitError& error) = 0;
    virtual int getBufferUnderrunProtection(DiscGrabber& grabber, DiscKitError& error, bool& enabled,
                                            bool& supported) = 0;
    virtual int setBufferUnderrunProtection(DiscGrabber& grabber, DiscKitError& error, bool enabled) = 0;
    virtual int setSpeeds(DiscGrabber& grabber, DiscKitError& error, uint32_t read, uint32_t write) = 0;
    virtual int getSpeeds(DiscGrabber& grabber, DiscKitError& error, DiscSpeeds& speeds) = 0;
    virtual int trackInformation(DiscGrabber& grabber, DiscKitError& error, DiscTrackInformation& track) = 0;
    virtual int discInformation(DiscGrabber& grabber, DiscKitError& error, DiscInformation& disc) = 0;
    // The inserted disc's type code, 0 to 13.
    virtual int discType(DiscGrabber& grabber) = 0;
    virtual int lastTrack(DiscGrabber& grabber, DiscKitError& error, uint8_t& track) = 0;
    virtual int importTrack(DiscGrabber& grabber, DiscTree& tree, uint8_t track, DiscKitError& error) = 0;
    virtual int erase(DiscGrabber& grabber, DiscKitError& error) = 0;
    virtual int powerCalibration(DiscGrabber& grabber, DiscKitError& error) = 0;
    virtual void setDvd(bool dvd) = 0;
    // Writes the tree's built image; progress arrives through the callback.
    virtual int trackAtOnceFromTree(DiscGrabber& grabber, DiscKitError& error, DiscTree& tree) = 0;
    virtual int closeSession(DiscGrabber& grabber, DiscKitError& error) = 0;
    virtual int eject(DiscGrabber& grabber, DiscKitError& error) = 0;

    virtual int createTree(std::unique_ptr<DiscTree>& tree, DiscKitError& error, DiscKitCallback callback) = 0;
    virtual DiscNode* root(DiscTree& tree) = 0;
    // Adds the file or folder (with its contents) at absolutePath, named
    // folderName when that is given, or the empty folder folderName when
    // absolutePath is null, under parent (null: the root).
    virtual int add(DiscTree& tree, DiscKitError& error, const char* absolutePath, const char* folderName,
                    DiscNode* parent, DiscNode*& node) = 0;
    virtual int depth(DiscTree& tree) = 0;
    // Lays the image out to start at startBlock.
    virtual int buildImage(DiscTree& tree, DiscKitError& error, uint32_t startBlock, const char* volumeLabel) = 0;
    virtual uint64_t imageSize(DiscTree& tree) = 0;

    void release(std::unique_ptr<DiscTree>& tree) { tree.reset(); }
    void release(std::unique_ptr<DiscGrabber>& grabber) { grabber.reset(); }
};

} // namespace platform
