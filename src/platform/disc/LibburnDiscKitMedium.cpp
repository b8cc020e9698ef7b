// The medium in a grabbed drive: its state, its last session, blanking,
// writing and ejecting.
#include "platform/disc/LibburnDiscKit.h"

#include "platform/disc/DiscMediaCodes.h"
#include "platform/disc/IsoTree.h"
#include "platform/disc/LibburnDrive.h"

#include <cstdint>

// libisoburn's header needs libburn's and libisofs's declarations first.
#include <libburn/libburn.h>
#include <libisofs/libisofs.h>
#include <libisoburn/libisoburn.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kMediumFailure = platform::libburnkit::kFailure;
constexpr off_t kMediumBlock = 2048;

int mediumTracksOnDisc(burn::burn_drive* drive)
{
    if (isoburn_disc_get_status(platform::libburnkit::isoDrive(drive)) == burn::BURN_DISC_BLANK)
        return 0;
    isoburn_toc_disc* toc = isoburn_toc_drive_get_disc(platform::libburnkit::isoDrive(drive));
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

namespace platform {

int LibburnDiscKit::trackInformation(DiscGrabber& grabber, DiscKitError& error, DiscTrackInformation& track)
{
    burn::burn_drive* drive = nullptr;
    if (!held(grabber, error, drive))
        return kMediumFailure;
    int start = 0;
    int next = 0;
    const int valid = isoburn_disc_track_lba_nwa(libburnkit::isoDrive(drive), nullptr, 0, &start, &next);
    if (valid < 0)
        return libburnkit::failed(error, "the next writable address cannot be read");
    track.blank = isoburn_disc_get_status(libburnkit::isoDrive(drive)) == burn::BURN_DISC_BLANK;
    track.nextWritableAddressValid = valid == 1 && next >= 0;
    track.nextWritableAddress = track.nextWritableAddressValid ? static_cast<uint32_t>(next) : 0;
    const off_t space = std::max<off_t>(0, isoburn_disc_available_space(libburnkit::isoDrive(drive), nullptr));
    track.freeBlocks = static_cast<uint32_t>(std::min<off_t>(space / kMediumBlock, UINT32_MAX));
    track.trackNumber = static_cast<uint32_t>(mediumTracksOnDisc(drive) + 1);
    return 0;
}

int LibburnDiscKit::discInformation(DiscGrabber& grabber, DiscKitError& error, DiscInformation& disc)
{
    burn::burn_drive* drive = nullptr;
    if (!held(grabber, error, drive))
        return kMediumFailure;
    disc.erasable = isoburn_disc_erasable(libburnkit::isoDrive(drive)) != 0;
    disc.status = discStatusOfBurnStatus(isoburn_disc_get_status(libburnkit::isoDrive(drive)));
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
        return kMediumFailure;
    track = static_cast<uint8_t>(std::min(mediumTracksOnDisc(drive), 255));
    return 0;
}

int LibburnDiscKit::importTrack(DiscGrabber& grabber, DiscTree& tree, uint8_t, DiscKitError& error)
{
    burn::burn_drive* drive = nullptr;
    if (!held(grabber, error, drive))
        return kMediumFailure;
    if (!isoTree(tree).canAdopt()) {
        error.text = "the last session cannot join a tree that already holds names";
        return kMediumFailure;
    }
    // libisoburn reads the newest session: the one the table of contents
    // names last, or the one block 0 of an overwritable medium leads to.
    isoburn_read_opts* options = nullptr;
    if (isoburn_ropt_new(&options, 0) <= 0)
        return libburnkit::failed(error, "no read options");
    isoburn_ropt_set_extensions(options, isoburn_ropt_noaaip | isoburn_ropt_noacl | isoburn_ropt_noea
                                             | isoburn_ropt_noino | isoburn_ropt_nomd5);
    IsoImage* image = nullptr;
    const int read = isoburn_read_image(libburnkit::isoDrive(drive), options, &image);
    isoburn_ropt_destroy(&options, 0);
    if (read <= 0 || !image)
        return libburnkit::failed(error, "the last session cannot be read");
    const int adopted = isoTree(tree).adopt(image);
    if (adopted < 0) {
        error.text = "the last session cannot join the tree";
        error.status = adopted;
        return kMediumFailure;
    }
    return 0;
}

int LibburnDiscKit::erase(DiscGrabber& grabber, DiscKitError& error)
{
    burn::burn_drive* drive = nullptr;
    LibburnDrive* own = held(grabber, error, drive);
    if (!own)
        return kMediumFailure;
    if (!isoburn_disc_erasable(libburnkit::isoDrive(drive))) {
        error.text = "the medium cannot be erased";
        return kMediumFailure;
    }
    // Rewritable sequential media are blanked by the drive in the
    // background; overwritable ones lose their descriptors at once.
    isoburn_disc_erase(libburnkit::isoDrive(drive), 1);
    libburnkit::waitUntilIdle(drive);
    if (!own->reassess() || !own->drive())
        return libburnkit::failed(error, "the drive cannot be read after blanking");
    if (isoburn_disc_get_status(libburnkit::isoDrive(own->drive())) != burn::BURN_DISC_BLANK)
        return libburnkit::failed(error, "the medium was not blanked");
    return 0;
}

int LibburnDiscKit::powerCalibration(DiscGrabber& grabber, DiscKitError& error)
{
    burn::burn_drive* drive = nullptr;
    LibburnDrive* own = held(grabber, error, drive);
    if (!own)
        return kMediumFailure;
    // The drive calibrates when the write starts.
    own->calibrate = burn::burn_drive_get_drive_role(drive) == 1;
    return 0;
}

int LibburnDiscKit::trackAtOnceFromTree(DiscGrabber& grabber, DiscKitError& error, DiscTree& tree)
{
    burn::burn_drive* drive = nullptr;
    const LibburnDrive* own = held(grabber, error, drive);
    if (!own)
        return kMediumFailure;
    IsoTree& image = isoTree(tree);
    if (!image.stream()) {
        error.text = "no image was built";
        return kMediumFailure;
    }
    const bool overwritable = isoburn_needs_emulation(libburnkit::isoDrive(drive)) == 1;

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
        result = libburnkit::failed(error, "the write cannot be prepared");
    } else {
        burn::burn_write_opts_set_write_type(options, burn::BURN_WRITE_TAO, burn::BURN_BLOCK_MODE1);
        burn::burn_write_opts_set_perform_opc(options, own->calibrate ? 1 : 0);
        burn::burn_write_opts_set_underrun_proof(options, own->underrunProof ? 1 : 0);
        // Sequential media stay appendable; an overwritable one grows in
        // place from the image's own start.
        burn::burn_write_opts_set_multi(options, overwritable ? 0 : 1);
        if (overwritable)
            burn::burn_write_opts_set_start_byte(options, static_cast<off_t>(image.startBlock()) * kMediumBlock);
        char reasons[BURN_REASONS_LEN] = {};
        if (burn::burn_precheck_write(options, disc, reasons, 0) <= 0) {
            error.text = std::string("the medium refuses the write: ") + reasons;
            result = kMediumFailure;
        } else {
            burn::burn_disc_write(options, disc);
            bool syncing = false;
            libburnkit::waitUntilIdle(drive, [&](burn::burn_drive_status status, const burn::burn_progress& progress) {
                if (status == burn::BURN_DRIVE_WRITING && progress.sectors > 0 && progress.sector > 0)
                    image.reportProgress(std::min<int64_t>(static_cast<int64_t>(progress.sector) * kMediumBlock,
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
                result = libburnkit::failed(error, "the image was not written");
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
            return libburnkit::failed(error, "the new session could not be made the medium's current one");
    }
    image.reportProgress(static_cast<int64_t>(image.size()));
    return 0;
}

int LibburnDiscKit::closeSession(DiscGrabber& grabber, DiscKitError& error)
{
    // Track-at-once writing closed the session with its track.
    burn::burn_drive* drive = nullptr;
    return held(grabber, error, drive) ? 0 : kMediumFailure;
}

int LibburnDiscKit::eject(DiscGrabber& grabber, DiscKitError& error)
{
    burn::burn_drive* drive = nullptr;
    LibburnDrive* own = held(grabber, error, drive);
    if (!own)
        return kMediumFailure;
    // libburn opens the tray as it gives the drive back.
    own->giveBack(true);
    return 0;
}

} // namespace platform
