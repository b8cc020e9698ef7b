#include "platform/disc/SimulatedDiscKit.h"

#include "platform/disc/IsoTree.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSimulatedFailure = platform::IsoTreeKit::kTreeFailure;
constexpr uint32_t kFirstSessionBlock = 32;

uint32_t fileBlocks(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || info.st_size <= 0)
        return 0;
    const uint64_t blocks = (static_cast<uint64_t>(info.st_size) + 2047) / 2048;
    return static_cast<uint32_t>((blocks + 15) / 16 * 16);
}

} // namespace

namespace platform {

class SimulatedDiscKit::Grabber : public DiscGrabber {
public:
    Grabber(std::shared_ptr<SimulatedDiscState> state, size_t drive, DiscKitCallback callback)
        : m_state(std::move(state)), m_drive(drive), m_callback(std::move(callback))
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->liveObjects;
    }
    ~Grabber() override
    {
        std::lock_guard lock(m_state->mutex);
        --m_state->liveObjects;
    }
    SimulatedDrive& drive() const { return m_state->drives[m_drive]; }
    const DiscKitCallback& callback() const { return m_callback; }

private:
    std::shared_ptr<SimulatedDiscState> m_state;
    size_t m_drive;
    DiscKitCallback m_callback;
};

namespace {

// A tree that counts itself among the kit's live objects.
class CountedIsoTree : public IsoTree {
public:
    CountedIsoTree(std::shared_ptr<SimulatedDiscState> state, DiscKitCallback callback)
        : IsoTree(std::move(callback)), m_state(std::move(state))
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->liveObjects;
    }
    ~CountedIsoTree() override
    {
        std::lock_guard lock(m_state->mutex);
        --m_state->liveObjects;
    }

private:
    std::shared_ptr<SimulatedDiscState> m_state;
};

} // namespace

SimulatedDiscKit::SimulatedDiscKit(std::shared_ptr<SimulatedDiscState> state) : m_state(std::move(state)) {}

bool SimulatedDiscKit::fails(const Grabber* grabber, const char* operation, DiscKitError& error)
{
    if (m_state->onCall)
        m_state->onCall(operation);
    bool failing = false;
    if (grabber) {
        failing = grabber->drive().medium.failing.count(operation) > 0;
    } else {
        for (const SimulatedDrive& drive : m_state->drives)
            failing = failing || drive.medium.failing.count(operation) > 0;
    }
    if (!failing)
        return false;
    error.text = std::string("simulated failure of ") + operation;
    error.status = 2;
    return true;
}

SimulatedDrive* SimulatedDiscKit::driveAt(const DiscAddress& address)
{
    for (SimulatedDrive& drive : m_state->drives)
        if (drive.address.port == address.port && drive.address.bus == address.bus
            && drive.address.target == address.target && drive.address.lun == address.lun)
            return &drive;
    return nullptr;
}

uint32_t SimulatedDiscKit::usedBlocks(const SimulatedDrive& drive) const
{
    return fileBlocks(drive.imageFile);
}

int SimulatedDiscKit::upStart()
{
    DiscKitError error;
    return fails(nullptr, "UpStart", error) ? kSimulatedFailure : 0;
}

int SimulatedDiscKit::enumerateDevices(const std::function<void(int, const DiscAddress&)>& perDevice)
{
    for (const SimulatedDrive& drive : m_state->drives)
        perDevice(10, drive.address);
    return 0;
}

int SimulatedDiscKit::deviceName(const DiscAddress& address, std::string& name)
{
    const SimulatedDrive* drive = driveAt(address);
    if (!drive || drive->medium.failing.count("DeviceName"))
        return kSimulatedFailure;
    name = "dev:" + drive->root;
    return 0;
}

int SimulatedDiscKit::createGrabber(std::unique_ptr<DiscGrabber>& grabber, DiscKitError& error,
                                    DiscKitCallback callback, const DiscAddress& address)
{
    SimulatedDrive* drive = driveAt(address);
    if (!drive) {
        error.text = "no device at that address";
        return kSimulatedFailure;
    }
    if (drive->medium.failing.count("Grabber")) {
        error.text = "simulated failure of Grabber";
        return kSimulatedFailure;
    }
    const auto index = static_cast<size_t>(drive - m_state->drives.data());
    grabber = std::make_unique<Grabber>(m_state, index, std::move(callback));
    return 0;
}

int SimulatedDiscKit::deviceInformation(DiscGrabber& grabber, std::string& vendor, std::string& product,
                                        std::string& revision, uint32_t& cacheBytes)
{
    const SimulatedDrive& drive = static_cast<Grabber&>(grabber).drive();
    vendor = drive.vendor;
    product = drive.product;
    revision = "1.0";
    cacheBytes = 2 * 1024 * 1024;
    return 0;
}

int SimulatedDiscKit::supportedMedia(DiscGrabber& grabber, bool answers[10])
{
    std::copy(std::begin(static_cast<Grabber&>(grabber).drive().answers),
              std::end(static_cast<Grabber&>(grabber).drive().answers), answers);
    return 0;
}

int SimulatedDiscKit::probeWriteModes(DiscGrabber& grabber, DiscKitError& error, bool& trackAtOnce,
                                      bool& sessionAtOnce, bool& discAtOncePq, bool& discAtOnceRaw)
{
    auto& own = static_cast<Grabber&>(grabber);
    if (fails(&own, "ProbeSupportedWriteModes", error))
        return kSimulatedFailure;
    trackAtOnce = own.drive().medium.trackAtOnce;
    sessionAtOnce = false;
    discAtOncePq = false;
    discAtOnceRaw = false;
    return 0;
}

int SimulatedDiscKit::testUnitReady(DiscGrabber& grabber, DiscKitError& error)
{
    auto& own = static_cast<Grabber&>(grabber);
    if (fails(&own, "TestUnitReady", error))
        return kSimulatedFailure;
    if (!own.drive().medium.present) {
        error.text = "medium not present";
        return kSimulatedFailure;
    }
    return 0;
}

int SimulatedDiscKit::getBufferUnderrunProtection(DiscGrabber& grabber, DiscKitError& error, bool& enabled,
                                                  bool& supported)
{
    auto& own = static_cast<Grabber&>(grabber);
    if (fails(&own, "GetBUP", error))
        return kSimulatedFailure;
    enabled = false;
    supported = own.drive().medium.bufferUnderrunSupported;
    return 0;
}

int SimulatedDiscKit::setBufferUnderrunProtection(DiscGrabber& grabber, DiscKitError& error, bool)
{
    return fails(&static_cast<Grabber&>(grabber), "SetBUP", error) ? kSimulatedFailure : 0;
}

int SimulatedDiscKit::setSpeeds(DiscGrabber& grabber, DiscKitError& error, uint32_t, uint32_t)
{
    return fails(&static_cast<Grabber&>(grabber), "SetSpeeds", error) ? kSimulatedFailure : 0;
}

int SimulatedDiscKit::getSpeeds(DiscGrabber& grabber, DiscKitError& error, DiscSpeeds& speeds)
{
    if (fails(&static_cast<Grabber&>(grabber), "GetSpeeds", error))
        return kSimulatedFailure;
    speeds = DiscSpeeds{7056, 7056, 7056, 7056};
    return 0;
}

int SimulatedDiscKit::trackInformation(DiscGrabber& grabber, DiscKitError& error, DiscTrackInformation& track)
{
    auto& own = static_cast<Grabber&>(grabber);
    if (fails(&own, "GetTrackInformation", error))
        return kSimulatedFailure;
    const SimulatedDrive& drive = own.drive();
    const uint32_t used = usedBlocks(drive);
    track.blank = used == 0;
    track.nextWritableAddressValid = true;
    track.nextWritableAddress = used == 0 ? kFirstSessionBlock : used;
    track.freeBlocks = drive.medium.freeBlocks.value_or(
        drive.medium.capacityBlocks > track.nextWritableAddress ? drive.medium.capacityBlocks - track.nextWritableAddress
                                                                : 0);
    track.trackNumber = used == 0 ? 1 : 2;
    return 0;
}

int SimulatedDiscKit::discInformation(DiscGrabber& grabber, DiscKitError& error, DiscInformation& disc)
{
    auto& own = static_cast<Grabber&>(grabber);
    if (fails(&own, "GetDiscInformation", error))
        return kSimulatedFailure;
    const SimulatedDrive& drive = own.drive();
    disc.erasable = drive.medium.erasable.value_or(true);
    disc.status = drive.medium.status.value_or(usedBlocks(drive) == 0 ? 0 : 1);
    disc.lastSessionStatus = disc.status == 0 ? 0 : 3;
    return 0;
}

int SimulatedDiscKit::discType(DiscGrabber& grabber)
{
    return static_cast<Grabber&>(grabber).drive().medium.type;
}

int SimulatedDiscKit::lastTrack(DiscGrabber& grabber, DiscKitError& error, uint8_t& track)
{
    auto& own = static_cast<Grabber&>(grabber);
    if (fails(&own, "GetLastTrack", error))
        return kSimulatedFailure;
    track = usedBlocks(own.drive()) == 0 ? 0 : 1;
    return 0;
}

int SimulatedDiscKit::importTrack(DiscGrabber& grabber, DiscTree& tree, uint8_t, DiscKitError& error)
{
    auto& own = static_cast<Grabber&>(grabber);
    if (fails(&own, "ImportTrack", error))
        return kSimulatedFailure;
    const int result = isoTree(tree).import(own.drive().imageFile);
    if (result < 0) {
        error.text = "the last session cannot be read";
        return kSimulatedFailure;
    }
    return 0;
}

int SimulatedDiscKit::erase(DiscGrabber& grabber, DiscKitError& error)
{
    auto& own = static_cast<Grabber&>(grabber);
    if (fails(&own, "Erase", error))
        return kSimulatedFailure;
    SimulatedDrive& drive = own.drive();
    if (!drive.imageFile.empty() && ::truncate(drive.imageFile.c_str(), 0) != 0 && errno != ENOENT) {
        error.text = std::strerror(errno);
        return kSimulatedFailure;
    }
    drive.medium.status.reset();
    std::lock_guard lock(m_state->mutex);
    ++m_state->erased;
    return 0;
}

int SimulatedDiscKit::powerCalibration(DiscGrabber&, DiscKitError&)
{
    return 0;
}

void SimulatedDiscKit::setDvd(bool)
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->dvdSettings;
}

int SimulatedDiscKit::trackAtOnceFromTree(DiscGrabber& grabber, DiscKitError& error, DiscTree& tree)
{
    auto& own = static_cast<Grabber&>(grabber);
    if (fails(&own, "TrackAtOnceFromTree", error))
        return kSimulatedFailure;
    const int result = isoTree(tree).writeInto(own.drive().imageFile);
    if (result < 0) {
        error.text = "the image could not be written";
        return kSimulatedFailure;
    }
    return 0;
}

int SimulatedDiscKit::closeSession(DiscGrabber& grabber, DiscKitError& error)
{
    return fails(&static_cast<Grabber&>(grabber), "CloseSession", error) ? kSimulatedFailure : 0;
}

int SimulatedDiscKit::eject(DiscGrabber& grabber, DiscKitError& error)
{
    if (fails(&static_cast<Grabber&>(grabber), "Eject", error))
        return kSimulatedFailure;
    std::lock_guard lock(m_state->mutex);
    ++m_state->ejected;
    return 0;
}

std::unique_ptr<IsoTree> SimulatedDiscKit::newTree(DiscKitCallback callback)
{
    return std::make_unique<CountedIsoTree>(m_state, std::move(callback));
}

int SimulatedDiscKit::treeCallFailure(const char* operation, DiscKitError& error)
{
    return fails(nullptr, operation, error) ? kSimulatedFailure : 0;
}

} // namespace platform
