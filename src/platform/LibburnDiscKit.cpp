#include "platform/LibburnDiscKit.h"

#include "platform/DiscMediaCodes.h"
#include "platform/DriveTable.h"
#include "platform/IsoTree.h"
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
#include <set>
#include <thread>

namespace {

constexpr int kLibburnFailure = 2000;
constexpr off_t kLibburnBlock = 2048;
// libburn reports on its own jobs only when asked.
constexpr auto kLibburnPoll = std::chrono::milliseconds(20);
constexpr uint8_t kPseudoDrivePort = 0xFF;
constexpr uint8_t kUnaddressedDrivePort = 0xFE;

// libburn's drive list is process-wide and not guarded by libburn.
std::mutex& libburnMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Drives grabbed in this process, by libburn address; a scan would fail
// while any is held, and libburn lets a pseudo drive be grabbed twice.
std::set<std::string>& libburnHeldDrives()
{
    static std::set<std::string> held;
    return held;
}

bool startLibburn()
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

// libisoburn's header names libburn's structures outside libburn's C++
// namespace; they are the same C structures.
::burn_drive* isoDrive(burn::burn_drive* drive)
{
    return reinterpret_cast<::burn_drive*>(drive);
}

// The last queued libburn message, the queue emptied.
std::string takeLibburnMessage(int& code)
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

int libburnFailed(platform::DiscKitError& error, const std::string& what)
{
    int code = 0;
    const std::string message = takeLibburnMessage(code);
    error.text = message.empty() ? what : what + ": " + message;
    error.status = code;
    return kLibburnFailure;
}

using LibburnProgress = std::function<void(burn::burn_drive_status, const burn::burn_progress&)>;

void waitUntilIdle(burn::burn_drive* drive, const LibburnProgress& onProgress = {})
{
    burn::burn_progress progress{};
    for (burn::burn_drive_status status = burn::burn_drive_get_status(drive, &progress);
         status != burn::BURN_DRIVE_IDLE; status = burn::burn_drive_get_status(drive, &progress)) {
        if (onProgress)
            onProgress(status, progress);
        std::this_thread::sleep_for(kLibburnPoll);
    }
}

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

class LibburnDiscKit::Grabber : public DiscGrabber {
public:
    // Made under the libburn lock.
    Grabber(burn::burn_drive_info* infos, std::string address, DiscKitCallback callback)
        : m_infos(infos), m_address(std::move(address)), m_callback(std::move(callback))
    {
        libburnHeldDrives().insert(m_address);
    }
    ~Grabber() override { giveBack(false); }

    burn::burn_drive* drive() const { return m_infos ? m_infos[0].drive : nullptr; }
    const burn::burn_drive_info& info() const { return m_infos[0]; }
    void report(int code) const
    {
        if (!m_callback)
            return;
        DiscKitEvent event;
        event.code = code;
        m_callback(event);
    }
    void giveBack(bool eject)
    {
        if (!m_infos)
            return;
        std::lock_guard lock(libburnMutex());
        isoburn_drive_release(isoDrive(drive()), eject ? 1 : 0);
        // Freeing the whole list would drop every drive of the process,
        // including those other grabbers hold.
        burn::burn_drive_info_forget(&m_infos[0], 0);
        std::free(m_infos);
        m_infos = nullptr;
        libburnHeldDrives().erase(m_address);
    }
    // libisoburn keeps what it learnt of the medium when it was grabbed;
    // after a change it must look again.
    bool reassess()
    {
        std::lock_guard lock(libburnMutex());
        return isoburn_drive_aquire(reinterpret_cast<::burn_drive_info**>(&m_infos), m_address.data(), 0x100 | 1) == 1;
    }

    bool underrunProof = false;
    bool calibrate = false;

private:
    burn::burn_drive_info* m_infos;
    std::string m_address;
    DiscKitCallback m_callback;
};

LibburnDiscKit::LibburnDiscKit(std::vector<std::string> pseudoDrives) : m_pseudoDrives(std::move(pseudoDrives)) {}

LibburnDiscKit::~LibburnDiscKit() = default;

int LibburnDiscKit::machineDriveCount()
{
    if (!startLibburn())
        return -1;
    std::vector<Listed> listed;
    scanMachine(listed);
    return static_cast<int>(listed.size());
}

int LibburnDiscKit::upStart()
{
    m_started = startLibburn();
    return m_started ? 0 : kLibburnFailure;
}

bool LibburnDiscKit::scanMachine(std::vector<Listed>& listed)
{
    std::lock_guard lock(libburnMutex());
    // libburn refuses to scan while any drive is grabbed.
    if (!libburnHeldDrives().empty())
        return false;
    burn::burn_drive_info* infos = nullptr;
    unsigned count = 0;
    // The scan runs on a thread of libburn's and must be asked until it
    // ends; left running, it would rebuild the drive list under a later grab.
    int scanned = burn::burn_drive_scan(&infos, &count);
    while (scanned == 0) {
        std::this_thread::sleep_for(kLibburnPoll);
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
    std::lock_guard lock(libburnMutex());
    if (libburnHeldDrives().count(burnAddress)) {
        error.text = "the drive " + burnAddress + " is in use";
        return kLibburnFailure;
    }
    burn::burn_drive_info* infos = nullptr;
    // Bit 0 closes an open tray.
    const int grabbed = isoburn_drive_aquire(reinterpret_cast<::burn_drive_info**>(&infos), burnAddress.data(), 1);
    if (grabbed != 1 || !infos) {
        if (infos)
            std::free(infos);
        return libburnFailed(error, "the drive " + burnAddress + " cannot be grabbed");
    }
    grabber = std::make_unique<Grabber>(infos, burnAddress, std::move(callback));
    return 0;
}

LibburnDiscKit::Grabber* LibburnDiscKit::held(DiscGrabber& grabber, DiscKitError& error, burn::burn_drive*& drive)
{
    auto& own = static_cast<Grabber&>(grabber);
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

int tracksOnDisc(burn::burn_drive* drive)
{
    if (isoburn_disc_get_status(isoDrive(drive)) == burn::BURN_DISC_BLANK)
        return 0;
    isoburn_toc_disc* toc = isoburn_toc_drive_get_disc(isoDrive(drive));
    if (!toc)
        return 0;
    int sessions = 0;
    int tracks = 0;
    isoburn_toc_session** list = isoburn_toc_disc_get_sessions(toc, &sessions);
    for (int index = 0; list && index < sessions; ++index) {
        int inSession = 0;
        isoburn_toc_session_get_tracks(list[index], &inSession);
        tracks += inSession;
    }
    isoburn_toc_disc_free(toc);
    return tracks;
}

} // namespace

int LibburnDiscKit::deviceInformation(DiscGrabber& grabber, std::string& vendor, std::string& product,
                                      std::string& revision, uint32_t& cacheBytes)
{
    DiscKitError error;
    burn::burn_drive* drive = nullptr;
    const Grabber* own = held(grabber, error, drive);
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
    const Grabber* own = held(grabber, error, drive);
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
    const Grabber* own = held(grabber, error, drive);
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
    switch (isoburn_disc_get_status(isoDrive(drive))) {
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
    const Grabber* own = held(grabber, error, drive);
    if (!own)
        return kLibburnFailure;
    burn::burn_write_opts* options = burn::burn_write_opts_new(drive);
    if (!options)
        return libburnFailed(error, "no write options for the drive");
    supported = burn::burn_write_opts_set_underrun_proof(options, 1) == 1;
    burn::burn_write_opts_free(options);
    enabled = own->underrunProof;
    return 0;
}

int LibburnDiscKit::setBufferUnderrunProtection(DiscGrabber& grabber, DiscKitError& error, bool enabled)
{
    burn::burn_drive* drive = nullptr;
    Grabber* own = held(grabber, error, drive);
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

int LibburnDiscKit::trackInformation(DiscGrabber& grabber, DiscKitError& error, DiscTrackInformation& track)
{
    burn::burn_drive* drive = nullptr;
    if (!held(grabber, error, drive))
        return kLibburnFailure;
    int start = 0;
    int next = 0;
    const int valid = isoburn_disc_track_lba_nwa(isoDrive(drive), nullptr, 0, &start, &next);
    if (valid < 0)
        return libburnFailed(error, "the next writable address cannot be read");
    track.blank = isoburn_disc_get_status(isoDrive(drive)) == burn::BURN_DISC_BLANK;
    track.nextWritableAddressValid = valid == 1 && next >= 0;
    track.nextWritableAddress = track.nextWritableAddressValid ? static_cast<uint32_t>(next) : 0;
    const off_t space = std::max<off_t>(0, isoburn_disc_available_space(isoDrive(drive), nullptr));
    track.freeBlocks = static_cast<uint32_t>(std::min<off_t>(space / kLibburnBlock, UINT32_MAX));
    track.trackNumber = static_cast<uint32_t>(tracksOnDisc(drive) + 1);
    return 0;
}

int LibburnDiscKit::discInformation(DiscGrabber& grabber, DiscKitError& error, DiscInformation& disc)
{
    burn::burn_drive* drive = nullptr;
    if (!held(grabber, error, drive))
        return kLibburnFailure;
    disc.erasable = isoburn_disc_erasable(isoDrive(drive)) != 0;
    disc.status = discStatusOfBurnStatus(isoburn_disc_get_status(isoDrive(drive)));
    // Track-at-once closes each session it writes.
    disc.lastSessionStatus = disc.status == 0 ? 0 : 3;
    return 0;
}

int LibburnDiscKit::discType(DiscGrabber& grabber)
{
    DiscKitError error;
    burn::burn_drive* drive = nullptr;
    if (!held(grabber, error, drive))
        return 0;
    int profile = 0;
    char name[80] = {};
    return burn::burn_disc_get_profile(drive, &profile, name) == 1 ? discTypeOfProfile(profile) : 0;
}

int LibburnDiscKit::lastTrack(DiscGrabber& grabber, DiscKitError& error, uint8_t& track)
{
    burn::burn_drive* drive = nullptr;
    if (!held(grabber, error, drive))
        return kLibburnFailure;
    track = static_cast<uint8_t>(std::min(tracksOnDisc(drive), 255));
    return 0;
}

int LibburnDiscKit::importTrack(DiscGrabber& grabber, DiscTree& tree, uint8_t, DiscKitError& error)
{
    burn::burn_drive* drive = nullptr;
    if (!held(grabber, error, drive))
        return kLibburnFailure;
    if (!isoTree(tree).canAdopt()) {
        error.text = "the last session cannot join a tree that already holds names";
        return kLibburnFailure;
    }
    // libisoburn reads the newest session: the one the table of contents
    // names last, or the one block 0 of an overwritable medium leads to.
    isoburn_read_opts* options = nullptr;
    if (isoburn_ropt_new(&options, 0) <= 0)
        return libburnFailed(error, "no read options");
    isoburn_ropt_set_extensions(options, isoburn_ropt_noaaip | isoburn_ropt_noacl | isoburn_ropt_noea
                                             | isoburn_ropt_noino | isoburn_ropt_nomd5);
    IsoImage* image = nullptr;
    const int read = isoburn_read_image(isoDrive(drive), options, &image);
    isoburn_ropt_destroy(&options, 0);
    if (read <= 0 || !image)
        return libburnFailed(error, "the last session cannot be read");
    const int adopted = isoTree(tree).adopt(image);
    if (adopted < 0) {
        error.text = "the last session cannot join the tree";
        error.status = adopted;
        return kLibburnFailure;
    }
    return 0;
}

int LibburnDiscKit::erase(DiscGrabber& grabber, DiscKitError& error)
{
    burn::burn_drive* drive = nullptr;
    Grabber* own = held(grabber, error, drive);
    if (!own)
        return kLibburnFailure;
    if (!isoburn_disc_erasable(isoDrive(drive))) {
        error.text = "the medium cannot be erased";
        return kLibburnFailure;
    }
    // Rewritable sequential media are blanked by the drive in the
    // background; overwritable ones lose their descriptors at once.
    isoburn_disc_erase(isoDrive(drive), 1);
    waitUntilIdle(drive);
    if (!own->reassess() || !own->drive())
        return libburnFailed(error, "the drive cannot be read after blanking");
    if (isoburn_disc_get_status(isoDrive(own->drive())) != burn::BURN_DISC_BLANK)
        return libburnFailed(error, "the medium was not blanked");
    return 0;
}

int LibburnDiscKit::powerCalibration(DiscGrabber& grabber, DiscKitError& error)
{
    burn::burn_drive* drive = nullptr;
    Grabber* own = held(grabber, error, drive);
    if (!own)
        return kLibburnFailure;
    // The drive calibrates when the write starts.
    own->calibrate = burn::burn_drive_get_drive_role(drive) == 1;
    return 0;
}

int LibburnDiscKit::trackAtOnceFromTree(DiscGrabber& grabber, DiscKitError& error, DiscTree& tree)
{
    burn::burn_drive* drive = nullptr;
    const Grabber* own = held(grabber, error, drive);
    if (!own)
        return kLibburnFailure;
    IsoTree& image = isoTree(tree);
    if (!image.stream()) {
        error.text = "no image was built";
        return kLibburnFailure;
    }
    const bool overwritable = isoburn_needs_emulation(isoDrive(drive)) == 1;

    burn::burn_disc* disc = burn::burn_disc_create();
    burn::burn_session* session = burn::burn_session_create();
    burn::burn_track* track = burn::burn_track_create();
    burn::burn_disc_add_session(disc, session, BURN_POS_END);
    burn::burn_track_define_data(track, 0, 0, 1, BURN_MODE1);
    const bool sourced = burn::burn_track_set_source(track, reinterpret_cast<burn::burn_source*>(image.stream()))
        == burn::BURN_SOURCE_OK;
    burn::burn_session_add_track(session, track, BURN_POS_END);
    burn::burn_write_opts* options = burn::burn_write_opts_new(drive);

    int result = 0;
    if (!sourced || !options) {
        result = libburnFailed(error, "the write cannot be prepared");
    } else {
        burn::burn_write_opts_set_write_type(options, burn::BURN_WRITE_TAO, burn::BURN_BLOCK_MODE1);
        burn::burn_write_opts_set_perform_opc(options, own->calibrate ? 1 : 0);
        burn::burn_write_opts_set_underrun_proof(options, own->underrunProof ? 1 : 0);
        // Sequential media stay appendable; an overwritable one grows in
        // place from the image's own start.
        burn::burn_write_opts_set_multi(options, overwritable ? 0 : 1);
        if (overwritable)
            burn::burn_write_opts_set_start_byte(options, static_cast<off_t>(image.startBlock()) * kLibburnBlock);
        char reasons[BURN_REASONS_LEN] = {};
        if (burn::burn_precheck_write(options, disc, reasons, 0) <= 0) {
            error.text = std::string("the medium refuses the write: ") + reasons;
            result = kLibburnFailure;
        } else {
            burn::burn_disc_write(options, disc);
            bool syncing = false;
            waitUntilIdle(drive, [&](burn::burn_drive_status status, const burn::burn_progress& progress) {
                if (status == burn::BURN_DRIVE_WRITING && progress.sectors > 0 && progress.sector > 0)
                    image.reportProgress(std::min<int64_t>(static_cast<int64_t>(progress.sector) * kLibburnBlock,
                                                           static_cast<int64_t>(image.size())));
                // The drive empties its cache while the track is closed.
                const bool closing = status == burn::BURN_DRIVE_CLOSING_TRACK
                    || status == burn::BURN_DRIVE_CLOSING_SESSION || status == burn::BURN_DRIVE_WRITING_LEADOUT;
                if (closing && !syncing) {
                    syncing = true;
                    own->report(kDiscEventSyncBegins);
                }
            });
            if (syncing)
                own->report(kDiscEventSyncEnds);
            if (!burn::burn_drive_wrote_well(drive))
                result = libburnFailed(error, "the image was not written");
        }
    }
    if (options)
        burn::burn_write_opts_free(options);
    burn::burn_track_free(track);
    burn::burn_session_free(session);
    burn::burn_disc_free(disc);
    if (result != 0)
        return result;

    // Readers of an overwritable medium start at block 0: only now that the
    // whole session is there may it lead them to it.
    if (overwritable && image.startBlock() > 0) {
        std::vector<uint8_t> head = image.descriptors();
        if (burn::burn_random_access_write(drive, 0, reinterpret_cast<char*>(head.data()),
                                           static_cast<off_t>(head.size()), 1)
            <= 0)
            return libburnFailed(error, "the new session could not be made the medium's current one");
    }
    image.reportProgress(static_cast<int64_t>(image.size()));
    return 0;
}

int LibburnDiscKit::closeSession(DiscGrabber& grabber, DiscKitError& error)
{
    // Track-at-once writing closed the session with its track.
    burn::burn_drive* drive = nullptr;
    return held(grabber, error, drive) ? 0 : kLibburnFailure;
}

int LibburnDiscKit::eject(DiscGrabber& grabber, DiscKitError& error)
{
    burn::burn_drive* drive = nullptr;
    Grabber* own = held(grabber, error, drive);
    if (!own)
        return kLibburnFailure;
    // libburn opens the tray as it gives the drive back.
    own->giveBack(true);
    return 0;
}

} // namespace platform
