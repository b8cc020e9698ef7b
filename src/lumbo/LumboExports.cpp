#include "lumbo/lumbo.h"

#include "foundation/CriticalSectionLock.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/CDisplayB.h"
#include "lumbo/CDisplayM.h"
#include "lumbo/CDisplaySpectrum.h"
#include "lumbo/Collector.h"
#include "lumbo/Displays.h"
#include "lumbo/ExportGuard.h"
#include "lumbo/LumboState.h"
#include "lumbo/PendingResequence.h"
#include "lumbo/Refusal.h"
#include "seqbuild/Sequencer.h"
#include "sysutil/CineBlock.h"
#include "sysutil/DataBlock.h"
#include "sysutil/MemoryBlock.h"

#include <set>
#include <vector>

using lumbo::CDisplay;
using lumbo::LumboState;

namespace {

lumbo::Collector* collector()
{
    return LumboState::Get().collector.get();
}

Sequencer* sequencer()
{
    lumbo::Collector* c = collector();
    return c ? c->GetSequencer() : nullptr;
}

bool frameRatesBefore(double& frameRate, double& dataRate)
{
    const lumbo::PendingResequence* pending = LumboState::Get().pendingResequence.get();
    return pending && pending->RatesBefore(frameRate, dataRate);
}

// The n-th data block over every data type, types in ascending order.
DataBlock* blockAt(int index)
{
    Sequencer* seq = sequencer();
    if (!seq || index < 0)
        return nullptr;
    for (const auto& [type, blocks] : seq->GetDatablocks()) {
        if (static_cast<std::size_t>(index) < blocks.size())
            return blocks[static_cast<std::size_t>(index)].get();
        index -= static_cast<int>(blocks.size());
    }
    return nullptr;
}

CDisplay* displayAt(int index)
{
    lumbo::Displays* displays = LumboState::Get().displays.get();
    return displays ? displays->At(index) : nullptr;
}

bool isB(const CDisplay* display)
{
    const EDisplayType kind = display->GetInfo().m_type;
    return kind == DISPLAY_B || kind == DISPLAY_LIVE_3D;
}

// The B display at index, null for any other kind: a compound display has
// no B-only images.
lumbo::CDisplayB* bDisplayAt(int index)
{
    CDisplay* display = displayAt(index);
    return display && isB(display) ? dynamic_cast<lumbo::CDisplayB*>(display) : nullptr;
}

// A display with a grey picture: a B display or a compound one.
CDisplay* greyDisplayAt(int index)
{
    CDisplay* display = displayAt(index);
    return display && (isB(display) || display->GetInfo().m_type == DISPLAY_COMPOUND) ? display : nullptr;
}

// A colour display is a B display.
lumbo::CDisplayB* colourDisplayAt(int index)
{
    CDisplay* display = displayAt(index);
    return display && display->GetInfo().m_type == DISPLAY_B ? dynamic_cast<lumbo::CDisplayB*>(display) : nullptr;
}

// A colour display while its mode images colour: in B there is no colour
// image to hand out.
lumbo::CDisplayB* colourImageAt(int index)
{
    lumbo::CDisplayB* display = colourDisplayAt(index);
    return display && display->IsColorOn() ? display : nullptr;
}

// The display asked for, or null with the reason logged: no display of that
// index, or none of the kind the export serves.
template <typename Display>
Display* existing(const char* exportName, int index, Display* display)
{
    if (!display)
        lumbo::Refuse(exportName, L"%S: display %d does not exist, or this mode gives it nothing of the kind",
                      exportName, index);
    return display;
}

// Runs op on the display, when there is one; 1 then, whatever op answers.
template <typename Display, typename Op>
int forward(Display* display, Op op)
{
    if (!display)
        return 0;
    op(*display);
    return 1;
}

// The display whose image is asked for, or null (the reason logged): a bad
// index, a wrong kind, no buffer (with `lent`, no place for the address of
// the display's own), or no frame processed yet, whose image would be the
// display's empty buffer.
template <typename Display>
Display* imageSource(const char* exportName, int index, Display* display, const void* const* buffer, bool lent = false)
{
    if (!existing(exportName, index, display))
        return nullptr;
    if (!buffer || (!lent && !*buffer)) {
        lumbo::Refuse(exportName, L"%S: no buffer was given for the image of display %d", exportName, index);
        return nullptr;
    }
    // The display's own buffer is lent before its first frame as well.
    if (lent)
        return display;
    // Displays told that their picture of the parameters as set is still
    // to come: a program polling the picture hears it once a change, not
    // at every call. Under the SDK; never destroyed, as a call may come
    // while the exit destroys static objects.
    static std::set<const void*>& told = *new std::set<const void*>;
    if (display->HasImage()) {
        told.erase(display);
        return display;
    }
    const lumbo::Displays* displays = LumboState::Get().displays.get();
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if ((displays && displays->HeldBack()) || (driver && driver->isRunning())) {
        if (told.insert(display).second)
            lumbo::Refuse(exportName,
                          L"%S: display %d has no image of the parameters as set yet: a change lays the acquisition "
                          L"out anew (or imaging has just started), and its first picture comes with its display "
                          L"callback",
                          exportName, index);
        return nullptr;
    }
    lumbo::Refuse(exportName, L"%S: display %d has processed no frame yet (lumboRunImage, then wait for its callback)",
                  exportName, index);
    return nullptr;
}

template <typename Display, typename T>
Display* imageSource(const char* exportName, int index, Display* display, T** buffer, bool lent = false)
{
    return imageSource(exportName, index, display, reinterpret_cast<const void* const*>(buffer), lent);
}

// The getter's own answer: 0, with the reason logged, when the display had
// nothing to give.
int imageResult(const char* exportName, int index, bool given)
{
    if (given)
        return 1;
    return lumbo::Refuse(exportName, L"%S: display %d has no such image yet", exportName, index);
}

// The hardware counter of the frame whose image the calling thread's last
// image getter that gave 1 copied.
thread_local int copiedCounter = -1;

// The getter's answer for the display's image copied by `copy`, its frame's
// counter noted.
template <typename Copy>
int copyImage(const char* exportName, int index, CDisplay& display, Copy copy)
{
    int counter = -1;
    const bool given = display.CopyImage(copy, counter);
    if (given)
        copiedCounter = counter;
    return imageResult(exportName, index, given);
}

// Hands a rectangle out only when the display filled it.
int rectOut(bool ok, const URect& rect, LumboRect* out)
{
    if (!ok)
        return 0;
    *out = {rect.left, rect.top, rect.right, rect.bottom};
    return 1;
}

} // namespace

extern "C" {

void lumboSetRawDataCallback(LumboRawDataCallback callback, void* user)
{
    LUMBO_EXPORT();
    if (lumbo::Collector* c = collector())
        c->SetRawDataCallback(callback, user);
}

void lumboSetDisplayCallback(int display, LumboDisplayCallback callback, void* user)
{
    LUMBO_EXPORT();
    // A callback for a display the mode lacks is kept nowhere: a display
    // new to a later mode starts without one.
    if (CDisplay* d = existing(__func__, display, displayAt(display)))
        d->SetCallback(callback, user);
}

void lumboSetPreRunCallback(LumboPreRunCallback callback, int argument)
{
    LUMBO_EXPORT();
    LumboState::Get().preRunCallback = callback;
    LumboState::Get().preRunArgument = argument;
}

void lumboSetSleepDelay(int milliseconds)
{
    LUMBO_EXPORT();
    if (lumbo::Collector* c = collector())
        c->SetSleepDelay(milliseconds);
}

int lumboGetFrameCount(int block)
{
    LUMBO_READING_EXPORT(0);
    DataBlock* data = blockAt(block);
    if (!data || data->GetSize() == 0 || !data->GetCineBlock())
        return 0;
    CineBlock& cine = *data->GetCineBlock();
    CriticalSectionLock lock(cine.GetCriticalSection());
    return cine.GetFrameCount();
}

void* lumboGetFrameAddress(int block, int frame)
{
    LUMBO_READING_EXPORT(nullptr);
    DataBlock* data = blockAt(block);
    if (!data || data->GetSize() == 0 || !data->GetCineBlock()) {
        lumbo::Refuse(__func__, L"%S: the mode has no cine block %d", __func__, block);
        return nullptr;
    }
    CineBlock& cine = *data->GetCineBlock();
    CriticalSectionLock lock(cine.GetCriticalSection());
    if (frame < 0 || frame >= cine.GetFrameCount()) {
        lumbo::Refuse(__func__, L"%S: cine block %d holds frames 0 to %d, not %d", __func__, block,
                      cine.GetFrameCount() - 1, frame);
        return nullptr;
    }
    return const_cast<void*>(static_cast<const void*>(cine.GetFrame(static_cast<unsigned>(frame)).data));
}

int lumboGetFrameSize(int block)
{
    LUMBO_READING_EXPORT(0);
    DataBlock* data = blockAt(block);
    return data ? static_cast<int>(data->GetFrameSize()) : 0;
}

long lumboGetLostFrames(int block)
{
    LUMBO_READING_EXPORT(-1);
    DataBlock* data = blockAt(block);
    if (!data) {
        lumbo::Refuse(__func__, L"%S: the mode has no data block %d", __func__, block);
        return -1;
    }
    return data->m_collectorLost.load();
}

void* lumboGetCineStart(int block)
{
    LUMBO_READING_EXPORT(nullptr);
    DataBlock* data = blockAt(block);
    return data && data->GetCineBlock() ? data->GetCineBlock()->GetStartAddr() : nullptr;
}

int lumboClearCine(void)
{
    LUMBO_EXPORT(0);
    lumbo::Collector* c = collector();
    if (!c)
        return 0;
    // Zeroed memory under rings that still count their frames would hand out
    // frames of zeros as if they had been acquired: the rings go empty too.
    if (Sequencer* seq = sequencer())
        for (const auto& [type, blocks] : seq->GetDatablocks())
            for (const auto& block : blocks)
                if (CineBlock* cine = block ? block->GetCineBlock() : nullptr) {
                    CriticalSectionLock lock(cine->GetCriticalSection());
                    cine->Erase();
                }
    return c->GetCineMemory().Clear(0) ? 1 : 0;
}

double lumboGetFrameRate(void)
{
    LUMBO_PARAM_EXPORT(-1.0);
    double frameRate = 0.0;
    double dataRate = 0.0;
    // A restart's layout being calculated: the rate of the one running.
    if (frameRatesBefore(frameRate, dataRate))
        return frameRate;
    Sequencer* seq = sequencer();
    return seq ? seq->GetFR(false) : -1.0;
}

int lumboGetDataFrameRate(void)
{
    LUMBO_PARAM_EXPORT(-1);
    double frameRate = 0.0;
    double dataRate = 0.0;
    if (frameRatesBefore(frameRate, dataRate))
        return static_cast<int>(dataRate);
    Sequencer* seq = sequencer();
    return seq ? static_cast<int>(seq->GetFR(true)) : -1;
}

int lumboGetDisplayFrameCount(int display)
{
    LUMBO_READING_EXPORT(0);
    CDisplay* d = displayAt(display);
    return d ? d->GetDisplayFrameCount() : 0;
}

long lumboGetDisplayDroppedFrames(int display)
{
    LUMBO_READING_EXPORT(-1);
    CDisplay* d = displayAt(display);
    return d ? d->GetDroppedFrameCount() : -1;
}

int lumboProcessCineImage(int display, int frame)
{
    LUMBO_EXPORT(0);
    CDisplay* d = existing(__func__, display, displayAt(display));
    if (!d)
        return 0;
    // -1: the frame the ring stands at. A display without a cine block
    // counts 0 as its newest frame, and has none. Asked again under the
    // displays' lock: a processing pass over frames still to show moves
    // the ring on.
    const auto refusal = [d, display, frame]() -> int {
        const std::vector<CineBlock*>& blocks = d->GetCineBlocks();
        const int newest = !blocks.empty() && blocks.front() ? d->GetDisplayFrameCount() : -1;
        if (newest < 0)
            return lumbo::Refuse("lumboProcessCineImage",
                                 L"lumboProcessCineImage: display %d's cine holds no frame (none came since it was "
                                 L"cleared or laid out anew): nothing to process",
                                 display);
        if (frame < -1 || frame > newest)
            return lumbo::Refuse("lumboProcessCineImage",
                                 L"lumboProcessCineImage: display %d's cine holds frames 0 to %d, not %d", display,
                                 newest, frame);
        if (frame == -1 && !d->StandsAtFrame())
            return lumbo::Refuse("lumboProcessCineImage",
                                 L"lumboProcessCineImage: display %d's cine stands past its newest frame, where the "
                                 L"next one goes: give one of frames 0 to %d",
                                 display, newest);
        return 1;
    };
    if (refusal() != 1)
        return 0;
    // Never beside a processing pass over the same display; on the thread
    // that holds the displays already (in a display callback) at once.
    lumbo::Displays& displays = *LumboState::Get().displays;
    const auto process = [&displays, d, display, frame, refusal] {
        displays.Lock(true);
        const int allowed = refusal();
        const bool processed = allowed == 1 && d->ProcessCineFrame(frame);
        displays.Unlock();
        if (allowed != 1)
            return 0;
        return processed ? 1 : lumbo::Refuse("lumboProcessCineImage",
                                             L"lumboProcessCineImage: display %d could not process frame %d",
                                             display, frame);
    };
    // In a raw-data callback the collector holds a cine ring that a
    // processing pass (holding the displays) may wait for.
    if (lumbo::Collector* c = collector(); c && c->OnCollectingThread()) {
        c->OnceRingsAreFree(process);
        return 1;
    }
    return process();
}

int lumboGetCopiedFrameCounter(void)
{
    LUMBO_PARAM_EXPORT(-1);
    return copiedCounter;
}

int lumboGetBwImage(int display, void** buffer, int xrgb)
{
    LUMBO_IMAGE_EXPORT(0);
    if (xrgb) {
        CDisplay* d = imageSource(__func__, display, displayAt(display), buffer);
        return d && copyImage(__func__, display, *d, [&] { return d->GetImage(reinterpret_cast<uint32_t**>(buffer)); });
    }
    CDisplay* grey = imageSource(__func__, display, greyDisplayAt(display), buffer);
    return grey &&
           copyImage(__func__, display, *grey, [&] { return grey->GetGreyImage(reinterpret_cast<uint8_t**>(buffer)); });
}

int lumboGetBwImagePrescan(int display, unsigned char** buffer)
{
    LUMBO_IMAGE_EXPORT(0);
    lumbo::CDisplayB* b = imageSource(__func__, display, bDisplayAt(display), buffer);
    return b && copyImage(__func__, display, *b, [&] { return b->GetBRawData(buffer, true); });
}

int lumboGetPrescanBDimensions(int display, int* width, int* height)
{
    LUMBO_READING_EXPORT(0);
    LUMBO_OUT(0, width, height);
    lumbo::CDisplayB* b = existing(__func__, display, bDisplayAt(display));
    return b && imageResult(__func__, display, b->GetBRawDataSize(width, height));
}

int lumboGetColorImage(int display, uint32_t** buffer)
{
    LUMBO_IMAGE_EXPORT(0);
    lumbo::CDisplayB* b = imageSource(__func__, display, colourImageAt(display), buffer);
    return b && copyImage(__func__, display, *b, [&] { return b->GetColorImage(buffer); });
}

int lumboGetColorImageOnly(int display, uint32_t** buffer)
{
    LUMBO_IMAGE_EXPORT(0);
    lumbo::CDisplayB* b = imageSource(__func__, display, colourImageAt(display), buffer);
    return b && copyImage(__func__, display, *b, [&] { return b->GetColorImageOnly(buffer); });
}

int lumboGetColorData(int display, unsigned char** buffer, int velocity, int unused, int copy)
{
    LUMBO_IMAGE_EXPORT(0);
    // Without copy the SDK lends its own buffer: only the pointer's place
    // is needed then.
    lumbo::CDisplayB* b = imageSource(__func__, display, colourImageAt(display), buffer, copy == 0);
    return b && copyImage(__func__, display, *b,
                          [&] { return b->GetColorData(buffer, velocity != 0, unused != 0, copy != 0); });
}

int lumboGetColorVV(int display, unsigned char** buffer)
{
    LUMBO_IMAGE_EXPORT(0);
    lumbo::CDisplayB* b = imageSource(__func__, display, colourImageAt(display), buffer);
    return b && copyImage(__func__, display, *b, [&] { return b->GetColorVV(buffer); });
}

int lumboGetColorBox(int display, int x[4], int y[4])
{
    LUMBO_READING_EXPORT(0);
    LUMBO_OUT(0, x, y);
    lumbo::CDisplayB* b = existing(__func__, display, colourImageAt(display));
    return b && b->GetColorBox(x, y) ? 1 : 0;
}

int lumboGetNewColorBox(int display, int x, int y, LumboRect* box, int fit)
{
    LUMBO_READING_EXPORT(0);
    LUMBO_OUT(0, box);
    lumbo::CDisplayB* b = existing(__func__, display, colourImageAt(display));
    URect rect;
    return b ? rectOut(b->GetNewColorBox(x, y, &rect, fit != 0), rect, box) : 0;
}

int lumboImportColorMap(int display, const uint32_t* map)
{
    LUMBO_EXPORT(0);
    LUMBO_OUT(0, map);
    return forward(existing(__func__, display, colourDisplayAt(display)), [&](auto& d) { d.ImportColorMap(map); });
}

int lumboGetDisplayDimensions(int display, int* width, int* height)
{
    LUMBO_READING_EXPORT(0);
    LUMBO_OUT(0, width, height);
    return forward(existing(__func__, display, displayAt(display)), [&](auto& d) { d.GetDimensions(width, height); });
}

int lumboSetDisplayDimensions(int display, int width, int height)
{
    LUMBO_CHANGING_EXPORT(0);
    CDisplay* d = displayAt(display);
    if (!d)
        return lumbo::Refuse("lumboSetDisplayDimensions", L"lumboSetDisplayDimensions: display %d does not exist",
                             display);
    if (width < 1 || height < 1 || width > LUMBO_MAX_DISPLAY_SIDE || height > LUMBO_MAX_DISPLAY_SIDE)
        return lumbo::Refuse("lumboSetDisplayDimensions",
                             L"lumboSetDisplayDimensions: display %d cannot be %d x %d: each side is 1 to %d pixels",
                             display, width, height, LUMBO_MAX_DISPLAY_SIDE);
    if (!d->SetDimensions(width, height))
        return lumbo::Refuse("lumboSetDisplayDimensions", L"lumboSetDisplayDimensions: display %d refused %d x %d",
                             display, width, height);
    return 1;
}

int lumboGetMicronsPerPixel(int display, int* x, int* y)
{
    LUMBO_READING_EXPORT(0);
    LUMBO_OUT(0, x, y);
    return forward(existing(__func__, display, displayAt(display)), [&](auto& d) { d.GetMicronsPerPixel(x, y); });
}

int lumboGetPixelCoordinates(int display, int line, int sample, int* x, int* y, int colourBox, int steer)
{
    LUMBO_READING_EXPORT(0);
    LUMBO_OUT(0, x, y);
    return forward(existing(__func__, display, displayAt(display)),
                   [&](auto& d) { d.GetPixelCoordinates(line, sample, x, y, colourBox != 0, steer); });
}

int lumboGetUltrasoundCoordinates(int display, int x, int y, int* line, int* sample, int colourBox, int steer)
{
    LUMBO_READING_EXPORT(0);
    LUMBO_OUT(0, line, sample);
    return forward(existing(__func__, display, displayAt(display)),
                   [&](auto& d) { d.GetUltrasoundCoordinates(x, y, line, sample, colourBox != 0, steer); });
}

int lumboGetROI(int display, int x[4], int y[4])
{
    LUMBO_READING_EXPORT(0);
    LUMBO_OUT(0, x, y);
    CDisplay* d = existing(__func__, display, displayAt(display));
    return d && d->GetROI(x, y) ? 1 : 0;
}

int lumboGetHorizontalArcRect(int display, LumboRect* rect, int colourBox, int atTop, int depth)
{
    LUMBO_READING_EXPORT(0);
    LUMBO_OUT(0, rect);
    CDisplay* d = existing(__func__, display, displayAt(display));
    URect local;
    return d ? rectOut(d->GetHorizontalArcRect(&local, colourBox != 0, atTop != 0, depth), local, rect) : 0;
}

int lumboGetLinePosition(int display)
{
    LUMBO_READING_EXPORT(-1);
    CDisplay* d = displayAt(display);
    if (!d)
        return -1;
    if (auto* m = dynamic_cast<lumbo::CDisplayM*>(d))
        return m->GetCurrentLine();
    if (auto* s = dynamic_cast<lumbo::CDisplaySpectrum*>(d))
        return s->GetCurrentLine();
    return -1;
}

} // extern "C"
