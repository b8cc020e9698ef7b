#include "lumbo-image/session/ModeSession.h"

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/phantom/DisplayGeometry.h"
#include "lumbo-image/phantom/PhantomPoint.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/checks/GrainCheck.h"
#include "lumbo-image/session/TimeStrip.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cstddef>
#include <mutex>

namespace lumbo_image {

std::atomic<bool>& interrupted()
{
    static std::atomic<bool> flag{false};
    return flag;
}

WallTrace& wallTrace()
{
    static WallTrace trace;
    return trace;
}

ModeSession::ModeSession(const ImagingMode& mode, const RunTargets& run, std::chrono::seconds patience)
    : m_mode(mode), m_run(run), m_patience(patience), m_images(imageCount(mainDisplay(mode)))
{
}

ModeSession::~ModeSession()
{
    stop();
}

bool ModeSession::start(std::string& error)
{
    const int depth = modeDepth(m_mode, m_run);
    std::string why;
    if (depth && depth != lumboGetParam("b-depth") && !imageDownTo(depth, why)) {
        error = "the configuration " + why;
        return false;
    }
    if (!lumboInitMode(m_mode.number)) {
        error = std::string("the configuration cannot image in ") + m_mode.title;
        return false;
    }
    const Search search = aimMode(m_mode, m_run);
    const int displays = mainDisplay(m_mode) + 1;
    const auto sizeDisplays = [&](int rows) {
        for (int d = 0; d < displays; ++d)
            if (!lumboSetDisplayDimensions(d, kWidth, rows)) {
                error = std::string(m_mode.title) + " has no display " + std::to_string(d);
                return false;
            }
        return true;
    };
    // Every display of the mode as many rows high as the B picture needs
    // at this depth.
    if (!sizeDisplays(kHeight))
        return false;
    const int rows = pictureRows(0, kHeight);
    if (rows != kHeight && !sizeDisplays(rows))
        return false;
    // The B image holds the whole field of view, however wide it is
    // for its depth, with room beside it: the field is drawn a few
    // pixels off the centre its corners give. Its first image then
    // sizes it (fitToDrawnField).
    constexpr int kRoom = 32;
    const int width = wholeFieldWidth(0, kWidth) + kRoom;
    if (!lumboSetDisplayDimensions(0, width, rows)) {
        error = std::string(m_mode.title) + " cannot show its field of view " + std::to_string(width) +
                " pixels wide";
        return false;
    }
    m_first = m_seen = m_images.countFromNow();
    m_droppedBefore = dropped();
    lumboSetDisplayCallback(mainDisplay(m_mode), ImageCount::onImage, &m_images);
    // The M lines come after the B frames, in the second cine block.
    if (m_mode.number == 1) {
        // The wall's check reads the last five seconds of lines: twice
        // that is kept, however long the mode images.
        const int linePeriod = std::max(lumboGetParam("M LRP"), 1);
        wallTrace().follow(lumboGetCineStart(1), lumboGetFrameSize(1), lumboGetParam("M SV Start"),
                           lumboGetParam("M SV Size"), static_cast<std::size_t>(10e6 / linePeriod), search.from,
                           search.to);
        lumboSetRawDataCallback(WallTrace::onFrame, &wallTrace());
    } else {
        // The image frames fill the first cine block; colour's frames come
        // after them, in the second.
        m_imageFrames.follow(lumboGetCineStart(0), lumboGetCineStart(1));
        m_colourFrames.follow(lumboGetCineStart(1), lumboGetCineStart(2));
        m_imagesAtColour = -1;
        lumboSetRawDataCallback(onFrame, this);
    }
    // The strip's position as the run begins, before its first column.
    if (m_mode.layout == Layout::StripBesideB) {
        m_sinceRun.emplace(mainDisplay(m_mode));
        m_sinceRun->done();
    }
    if (lumboRunImage() != 1) {
        error = "imaging did not start";
        return false;
    }
    m_running = true;
    m_started = std::chrono::steady_clock::now();
    return fitToDrawnField(error);
}

bool ModeSession::nextImage()
{
    const auto limit = std::chrono::steady_clock::now() + m_patience;
    while (!interrupted() && std::chrono::steady_clock::now() < limit) {
        const int count = m_images.waitNewer(m_seen, std::chrono::milliseconds(100));
        stripColumns();
        if (count > m_seen) {
            m_seen = count;
            return true;
        }
    }
    return false;
}

bool ModeSession::timeImagesFor(double seconds)
{
    while (m_images.secondsTimed() < seconds)
        if (!nextImage())
            return false;
    return true;
}

bool ModeSession::wholeSweep(std::chrono::seconds limit, bool stripOnly)
{
    if (!m_sinceRun || m_sinceRun->width() <= 0)
        return true;
    const int width = m_sinceRun->width();
    // The end of the sweep under way, the first at the earliest.
    const int swept = std::max(stripColumns(), 1);
    const int target = (swept + width - 1) / width * width;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!interrupted() && std::chrono::steady_clock::now() < end) {
        if (stripColumns() >= target && (stripOnly || enoughLines()))
            return true;
        m_images.waitNewer(m_images.count(), std::chrono::milliseconds(20));
    }
    return false;
}

int ModeSession::stripColumns()
{
    if (!m_sinceRun)
        return 0;
    m_sinceRun->done();
    return m_sinceRun->columnsAdvanced();
}

bool ModeSession::showsMode()
{
    if (m_mode.layout == Layout::ColourOverB) {
        if (m_colourFrames.frames() < 3)
            return false;
        if (m_imagesAtColour < 0)
            m_imagesAtColour = m_images.count();
        return m_images.count() >= m_imagesAtColour + 2;
    }
    // The display steps over frames it is too busy for, so that a count of
    // its images since it was sized may miss an angle.
    if (m_mode.layout == Layout::Compound)
        return m_images.toldEvery(std::max(lumboGetParam("BXIQ Num Angles"), 1));
    return true;
}

CheckInputs ModeSession::inputs(const BReference& b) const
{
    // The display shows a frame a pass, its counter the pass of the run
    // from 0, as the board's clock counts the passes.
    const int pass = m_images.lastCounter();
    const double rate = lumboGetFrameRate();
    const BoardTime shown = pass >= 0 && rate > 0 ? BoardTime{pass / rate, (pass + 1) / rate} : BoardTime{};
    return {m_run.phantom, b.contrast, m_mode.number == 1 ? &wallTrace() : nullptr, b.points, shown};
}

double ModeSession::seconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
}

namespace {

std::mutex& keptMutex()
{
    static std::mutex mutex;
    return mutex;
}

FramesKept& kept()
{
    static FramesKept last;
    return last;
}

} // namespace

FramesKept lastFramesKept()
{
    std::lock_guard lock(keptMutex());
    return kept();
}

void ModeSession::stop()
{
    if (!m_running)
        return;
    lumboStopImage();
    {
        std::lock_guard lock(keptMutex());
        kept() = {m_imageFrames.frames() + m_colourFrames.frames(),
                  m_imageFrames.timesKept() + m_colourFrames.timesKept(),
                  m_mode.number == 1 ? wallTrace().lines() : 0};
    }
    if (m_mode.number != 1)
        lumboSetRawDataCallback(nullptr, nullptr);
    m_running = false;
}

bool ModeSession::drawOnePass()
{
    const int display = mainDisplay(m_mode);
    // The newest frame, and the one before where its colour frame had not
    // come in: a pass's colour comes after its B lines.
    const int newest = lumboGetDisplayFrameCount(display);
    for (int frame = newest; frame >= 0 && frame >= newest - 1; --frame)
        if (drawPass(frame))
            return true;
    return false;
}

bool ModeSession::drawPass(int frame)
{
    // The colour's flash filter holds a pixel's power down to what the two
    // frames processed before it show: processed twice, the pass shows its
    // own power, whatever was drawn before it.
    for (int time = 0; time < 2; ++time)
        if (lumboProcessCineImage(mainDisplay(m_mode), frame) != 1)
            return false;
    m_passFrame = frame;
    return true;
}

void ModeSession::onFrame(void* user, void* data, int block, unsigned tag)
{
    auto* session = static_cast<ModeSession*>(user);
    BlockFrames::onFrame(&session->m_imageFrames, data, block, tag);
    BlockFrames::onFrame(&session->m_colourFrames, data, block, tag);
}

bool ModeSession::fitToDrawnField(std::string& error)
{
    if (!nextImage()) {
        error = "no image came";
        return false;
    }
    int shown = 0, height = 0;
    const int width = lumboGetDisplayDimensions(0, &shown, &height)
                          ? geometricFieldWidth(0, m_mode.layout != Layout::Compound, shown, height)
                          : shown;
    if (width != shown) {
        if (!lumboSetDisplayDimensions(0, width, height)) {
            error = std::string(m_mode.title) + " cannot be drawn " + std::to_string(width) + " pixels wide";
            return false;
        }
        m_first = m_seen = m_images.countFromNow();
        m_droppedBefore = dropped();
    }
    // The rate is the pace of the images from here on: after the first,
    // which came as imaging began, and after the resize, which holds the
    // display up for as long as a few passes take on a large picture (the
    // frames acquired meanwhile are drawn late, at once, after it).
    m_images.timeFromNow();
    return true;
}

long ModeSession::dropped() const
{
    long sum = 0;
    for (int d = 0; d <= mainDisplay(m_mode); ++d)
        sum += std::max(lumboGetDisplayDroppedFrames(d), 0L);
    return sum;
}

bool ModeSession::enoughLines() const
{
    const int linePeriod = lumboGetParam("M LRP");
    return m_mode.number != 1 || !wallTrace().searching() ||
           (linePeriod > 0 && wallTrace().lines() >= static_cast<std::size_t>(5e6 / linePeriod));
}

BReference bReference(const RunTargets& run, std::chrono::seconds patience)
{
    if (!run.phantom)
        return {};
    ModeSession b(kModes[0], run, patience);
    std::string reason;
    if (!b.start(reason))
        return {};
    for (int i = 0; i < 3; ++i)
        if (!b.nextImage())
            return {};
    b.stop();
    const ImagedField field = ImagedField::current();
    // Where compound's frames overlap, as compound's own check takes it.
    const Aim<PlainRegion> region = plainRegion(*run.phantom, ImagedField::compound());
    return {region.target ? speckleContrast(0, *region.target) : -1,
            drawnPoints(0, onScale(grabGrey(0), L"B"), *run.phantom, pointsInPicture(*run.phantom, field),
                        [beam = BeamWidth::current()](double along) { return beam.at(along); })};
}

} // namespace lumbo_image
