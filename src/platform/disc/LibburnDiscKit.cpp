#include "platform/disc/LibburnDiscKit.h"

#include "platform/disc/DiscMediaCodes.h"
#include "platform/DriveTable.h"
#include "platform/disc/LibburnDrive.h"
#include "platform/Utf8.h"

#include <cstdint>

// libisoburn's header needs libburn's and libisofs's declarations first.
#include <libburn/libburn.h>
#include <libisofs/libisofs.h>
#include <libisoburn/libisoburn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <thread>

namespace {

constexpr int kLibburnFailure = platform::libburnkit::kFailure;
// libburn's scan runs on a thread of its own and is asked until it ends.
constexpr auto kLibburnScanPoll = std::chrono::milliseconds(20);
constexpr uint8_t kPseudoDrivePort = 0xFF;
constexpr uint8_t kUnaddressedDrivePort = 0xFE;

// Where a drive's medium shows in the file system: the mount point of the
// device, else the device (or the pseudo drive's file) itself.
std::string rootOfDrive(const std::string& address)
{
    if (address.rfind("stdio:", 0) == 0)
        return address.substr(6);
    const std::string device = address.substr(address.find_last_of('/') + 1);
    for (const platform::Drive& drive : platform::DriveTable::drives())
        if (!device.empty() && drive.device == device)
            return platform::toUtf8(drive.root);
    return address;
}

} // namespace

namespace platform {


LibburnDiscKit::LibburnDiscKit(std::vector<std::string> pseudoDrives) : m_pseudoDrives(std::move(pseudoDrives)) {}

LibburnDiscKit::~LibburnDiscKit() = default;

int LibburnDiscKit::machineDriveCount()
{
    if (!libburnkit::start())
        return -1;
    std::vector<Listed> listed;
    scanMachine(listed);
    return static_cast<int>(listed.size());
}

int LibburnDiscKit::upStart()
{
    m_started = libburnkit::start();
    return m_started ? 0 : kLibburnFailure;
}

bool LibburnDiscKit::scanMachine(std::vector<Listed>& listed)
{
    std::lock_guard lock(libburnkit::driveListMutex());
    // libburn refuses to scan while any drive is grabbed.
    if (libburnkit::anyHeld())
        return false;
    burn::burn_drive_info* infos = nullptr;
    unsigned count = 0;
    // The scan runs on a thread of libburn's and must be asked until it
    // ends; left running, it would rebuild the drive list under a later grab.
    int scanned = burn::burn_drive_scan(&infos, &count);
    while (scanned == 0) {
        std::this_thread::sleep_for(kLibburnScanPoll);
        scanned = burn::burn_drive_scan(&infos, &count);
    }
    if (scanned < 0 || !infos)
        return scanned > 0;
    for (unsigned index = 0; index < count; ++index) {
        char address[BURN_DRIVE_ADR_LEN] = {};
        if (burn::burn_drive_get_adr(&infos[index], address) > 0) {
            Listed drive;
            drive.burnAddress = address;
            int bus = 0, host = 0, channel = 0, target = 0, lun = 0;
            if (burn::burn_drive_obtain_scsi_adr(address, &bus, &host, &channel, &target, &lun) == 1)
                drive.address = {static_cast<uint8_t>(host), static_cast<uint8_t>(channel),
                                 static_cast<uint8_t>(target), static_cast<uint8_t>(lun)};
            else
                drive.address = {kUnaddressedDrivePort, 0, static_cast<uint8_t>(index), 0};
            listed.push_back(drive);
        }
        // Scanned drives stay locked until forgotten.
        burn::burn_drive_info_forget(&infos[index], 0);
    }
    std::free(infos);
    return true;
}

void LibburnDiscKit::scan()
{
    std::vector<Listed> listed;
    if (!scanMachine(listed)) {
        // The machine's drives of the last list stand until the held drives
        // are given back.
        std::lock_guard lock(m_mutex);
        std::copy_if(m_listed.begin(), m_listed.end(), std::back_inserter(listed),
                     [](const Listed& drive) { return drive.address.port != kPseudoDrivePort; });
    }
    for (size_t index = 0; index < m_pseudoDrives.size() && index < 256; ++index)
        listed.push_back({{kPseudoDrivePort, 0, static_cast<uint8_t>(index), 0}, "stdio:" + m_pseudoDrives[index]});
    std::lock_guard lock(m_mutex);
    m_listed = std::move(listed);
}

const LibburnDiscKit::Listed* LibburnDiscKit::listedAt(const DiscAddress& address) const
{
    for (const Listed& drive : m_listed)
        if (drive.address.port == address.port && drive.address.bus == address.bus
            && drive.address.target == address.target && drive.address.lun == address.lun)
            return &drive;
    return nullptr;
}

int LibburnDiscKit::enumerateDevices(const std::function<void(int, const DiscAddress&)>& perDevice)
{
    if (!m_started)
        return kLibburnFailure;
    scan();
    std::vector<DiscAddress> addresses;
    {
        std::lock_guard lock(m_mutex);
        for (const Listed& drive : m_listed)
            addresses.push_back(drive.address);
    }
    for (const DiscAddress& address : addresses)
        perDevice(10, address);
    return 0;
}

int LibburnDiscKit::deviceName(const DiscAddress& address, std::string& name)
{
    std::string burnAddress;
    {
        std::lock_guard lock(m_mutex);
        const Listed* drive = listedAt(address);
        if (!drive)
            return kLibburnFailure;
        burnAddress = drive->burnAddress;
    }
    name = "dev:" + rootOfDrive(burnAddress);
    return 0;
}

int LibburnDiscKit::createGrabber(std::unique_ptr<DiscGrabber>& grabber, DiscKitError& error,
                                  DiscKitCallback callback, const DiscAddress& address)
{
    if (!m_started) {
        error.text = "libburn did not start";
        return kLibburnFailure;
    }
    std::string burnAddress;
    {
        std::lock_guard lock(m_mutex);
        const Listed* drive = listedAt(address);
        if (!drive) {
            error.text = "no device at that address";
            return kLibburnFailure;
        }
        burnAddress = drive->burnAddress;
    }
    std::lock_guard lock(libburnkit::driveListMutex());
    if (libburnkit::held(burnAddress)) {
        error.text = "the drive " + burnAddress + " is in use";
        return kLibburnFailure;
    }
    burn::burn_drive_info* infos = nullptr;
    // Bit 0 closes an open tray.
    const int grabbed = isoburn_drive_aquire(reinterpret_cast<::burn_drive_info**>(&infos), burnAddress.data(), 1);
    if (grabbed != 1 || !infos) {
        if (infos)
            std::free(infos);
        return libburnkit::failed(error, "the drive " + burnAddress + " cannot be grabbed");
    }
    grabber = std::make_unique<LibburnDrive>(infos, burnAddress, std::move(callback));
    return 0;
}

LibburnDrive* LibburnDiscKit::held(DiscGrabber& grabber, DiscKitError& error, burn::burn_drive*& drive)
{
    auto& own = static_cast<LibburnDrive&>(grabber);
    drive = own.drive();
    if (!drive) {
        error.text = "the drive was given back (ejected)";
        return nullptr;
    }
    return &own;
}

namespace {

bool writesDiscs(burn::burn_drive* drive, const burn::burn_drive_info& info)
{
    const int role = burn::burn_drive_get_drive_role(drive);
    if (role != 1)
        return role == 2 || role == 3 || role == 5;
    return info.write_cdr || info.write_cdrw || info.write_dvdr || info.write_dvdram;
}

bool writesDvds(burn::burn_drive* drive, const burn::burn_drive_info& info)
{
    if (burn::burn_drive_get_drive_role(drive) != 1)
        return writesDiscs(drive, info);
    if (info.write_dvdr || info.write_dvdram)
        return true;
    // DVD-RW and DVD+ media show only among the drive's profiles.
    int count = 0;
    int profiles[64] = {};
    char current[64] = {};
    if (burn::burn_drive_get_all_profiles(drive, &count, profiles, current) != 1)
        return false;
    for (int index = 0; index < count && index < 64; ++index) {
        const int type = discTypeOfProfile(profiles[index]);
        if (type >= 5 && type <= 13 && type != 10 && type != 11 && type != 12)
            return true;
    }
    return false;
}

} // namespace

int LibburnDiscKit::deviceInformation(DiscGrabber& grabber, std::string& vendor, std::string& product,
                                      std::string& revision, uint32_t& cacheBytes)
{
    DiscKitError error;
    burn::burn_drive* drive = nullptr;
    const LibburnDrive* own = held(grabber, error, drive);
    if (!own)
        return kLibburnFailure;
    const burn::burn_drive_info& info = own->info();
    vendor.assign(info.vendor, strnlen(info.vendor, sizeof info.vendor));
    product.assign(info.product, strnlen(info.product, sizeof info.product));
    revision.assign(info.revision, strnlen(info.revision, sizeof info.revision));
    cacheBytes = static_cast<uint32_t>(std::max(0, info.buffer_size)) * 1024u;
    return 0;
}

int LibburnDiscKit::supportedMedia(DiscGrabber& grabber, bool answers[10])
{
    DiscKitError error;
    burn::burn_drive* drive = nullptr;
    const LibburnDrive* own = held(grabber, error, drive);
    if (!own)
        return kLibburnFailure;
    const burn::burn_drive_info& info = own->info();
    // Readers first, then writers: the seventh answer is "writes discs",
    // the ninth "writes DVDs".
    answers[0] = info.read_cdr;
    answers[1] = info.read_cdrw;
    answers[2] = info.read_dvdrom;
    answers[3] = info.read_dvdr;
    answers[4] = info.read_dvdram;
    answers[5] = info.write_cdr;
    answers[6] = writesDiscs(drive, info);
    answers[7] = info.write_cdrw;
    answers[8] = writesDvds(drive, info);
    answers[9] = info.write_dvdram;
    return 0;
}

int LibburnDiscKit::probeWriteModes(DiscGrabber& grabber, DiscKitError& error, bool& trackAtOnce, bool& sessionAtOnce,
                                    bool& discAtOncePq, bool& discAtOnceRaw)
{
    burn::burn_drive* drive = nullptr;
    const LibburnDrive* own = held(grabber, error, drive);
    if (!own)
        return kLibburnFailure;
    const burn::burn_drive_info& info = own->info();
    trackAtOnce = (info.tao_block_types & burn::BURN_BLOCK_MODE1) != 0;
    sessionAtOnce = (info.sao_block_types & burn::BURN_BLOCK_SAO) != 0;
    discAtOncePq = sessionAtOnce;
    discAtOnceRaw = info.raw_block_types != 0;
    // Files and overwritable media take a data track however it is sent.
    if (burn::burn_drive_get_drive_role(drive) != 1)
        trackAtOnce = writesDiscs(drive, info);
    return 0;
}

int LibburnDiscKit::testUnitReady(DiscGrabber& grabber, DiscKitError& error)
{
    burn::burn_drive* drive = nullptr;
    if (!held(grabber, error, drive))
        return kLibburnFailure;
    switch (isoburn_disc_get_status(libburnkit::isoDrive(drive))) {
    case burn::BURN_DISC_EMPTY:
        error.text = "no medium in the drive";
        return kLibburnFailure;
    case burn::BURN_DISC_UNREADY:
        error.text = "the medium is not ready";
        return kLibburnFailure;
    case burn::BURN_DISC_UNSUITABLE:
        error.text = "the medium is of a kind the drive cannot write";
        return kLibburnFailure;
    case burn::BURN_DISC_UNGRABBED:
        error.text = "the drive is not grabbed";
        return kLibburnFailure;
    default:
        return 0;
    }
}

int LibburnDiscKit::getBufferUnderrunProtection(DiscGrabber& grabber, DiscKitError& error, bool& enabled,
                                                bool& supported)
{
    burn::burn_drive* drive = nullptr;
    const LibburnDrive* own = held(grabber, error, drive);
    if (!own)
        return kLibburnFailure;
    burn::burn_write_opts* options = burn::burn_write_opts_new(drive);
    if (!options)
        return libburnkit::failed(error, "no write options for the drive");
    supported = burn::burn_write_opts_set_underrun_proof(options, 1) == 1;
    burn::burn_write_opts_free(options);
    enabled = own->underrunProof;
    return 0;
}

int LibburnDiscKit::setBufferUnderrunProtection(DiscGrabber& grabber, DiscKitError& error, bool enabled)
{
    burn::burn_drive* drive = nullptr;
    LibburnDrive* own = held(grabber, error, drive);
    if (!own)
        return kLibburnFailure;
    own->underrunProof = enabled;
    return 0;
}

int LibburnDiscKit::setSpeeds(DiscGrabber& grabber, DiscKitError& error, uint32_t read, uint32_t write)
{
    burn::burn_drive* drive = nullptr;
    if (!held(grabber, error, drive))
        return kLibburnFailure;
    // 0xFFFF asks for the fastest, which libburn calls 0.
    const auto libburnSpeed = [](uint32_t speed) { return speed >= 0xFFFF ? 0 : static_cast<int>(speed); };
    burn::burn_drive_set_speed(drive, libburnSpeed(read), libburnSpeed(write));
    return 0;
}

int LibburnDiscKit::getSpeeds(DiscGrabber& grabber, DiscKitError& error, DiscSpeeds& speeds)
{
    burn::burn_drive* drive = nullptr;
    if (!held(grabber, error, drive))
        return kLibburnFailure;
    // The speeds were set to the fastest the medium allows.
    speeds.maximumRead = static_cast<uint32_t>(std::max(0, burn::burn_drive_get_read_speed(drive)));
    speeds.maximumWrite = static_cast<uint32_t>(std::max(0, burn::burn_drive_get_write_speed(drive)));
    speeds.currentRead = speeds.maximumRead;
    speeds.currentWrite = speeds.maximumWrite;
    return 0;
}

} // namespace platform
