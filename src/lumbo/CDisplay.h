#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "foundation/kvzMutex.h"
#include "imgchain/DisplayInfo.h"
#include "lumbo/LineGap.h"
#include "lumbo/ParamTable.h"
#include "sysutil/CineBlock.h"
#include "sysutil/kvzMutexHandleLock.h"
#include "sysutil/UGainCurve.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CAssignedVariableCollection;
class KvzProbe;
class prmsFilterB;
class prmsMapB;

namespace lumbo {

// The SDK's own display: turns the frames of one or two cine blocks into an
// image through the image chain's processors and keeps the processors'
// parameter records in step with the display's variables. The kinds derive
// from it; the host's display library is a different class.
class CDisplay {
public:
    // User data, frame id and frame extra word, both words sign-extended.
    using Callback = void (*)(void* user, int frameId, int frameExtra);

    CDisplay();
    virtual ~CDisplay();
    CDisplay(const CDisplay&) = delete;
    CDisplay& operator=(const CDisplay&) = delete;

    virtual bool Process() = 0;
    virtual bool SetDimensions(int width, int height);
    virtual bool UpdateParams() = 0;
    virtual bool Recalculate() = 0;
    virtual bool GetImage(std::uint32_t** buffer);
    // The grey picture, width x height bytes, copied into *buffer; false
    // for a display without one (or before its first image).
    virtual bool GetGreyImage(std::uint8_t** buffer);
    virtual bool Initialize(const DisplayInfo& info, const KvzProbe* probe, CAssignedVariableCollection* variables);
    virtual bool IsTimeStrip();
    virtual void GetPixelCoordinates(int line, int sample, int* x, int* y, bool colourBox, int steer);
    virtual bool GetUltrasoundCoordinates(int x, int y, int* line, int* sample, bool colourBox, int steer);
    virtual bool GetROI(int x[4], int y[4]);
    virtual bool GetHorizontalArcRect(URect* rect, bool colourBox, bool atTop, int depth);
    virtual void GetMicronsPerPixel(int* x, int* y);
    // The rows a picture draws the depths of one line on (its position in
    // elements, its steer in millidegrees): micrometres down the line a
    // row, and the row of the line's start at the probe's face; false for a
    // display without such a picture.
    virtual bool GetDepthRows(int line, int steer, double& micronsPerRow, double& faceRow);
    // A strip drawn beside such a picture takes the rows it draws the
    // strip's line on.
    virtual void FollowDepthRows(CDisplay& picture);
    virtual int GetPersistenceFrames();

    void AddCineBlock(CineBlock* block);
    void ClearCineBlocks();
    const std::vector<CineBlock*>& GetCineBlocks() const { return m_cineBlocks; }
    bool FetchFrames();
    // The frame at each block's read place, then the block stepped over the
    // batch fetched with it; false when nothing was fetched.
    virtual bool ProcessNext();
    bool AdvanceFrames();
    bool ProcessCineFrame(int frame);
    // The number of the first cine block's newest frame: the frames it
    // holds less one (-1 while it is empty); 0 without a cine block.
    int GetDisplayFrameCount();
    // Whether the first cine block stands at a frame acquired (not at the
    // slot the next frame goes to).
    bool StandsAtFrame();
    // Frames of the first block the display never showed since it was made,
    // told from the hardware counters of those it showed: those that came
    // while it was busy with an earlier one, those written over in the cine
    // before it came to them, and those the collector lost at the source.
    long GetDroppedFrameCount() const { return m_droppedFrames.load(); }
    int GetDimensions(int* width, int* height);

    void SetCallback(Callback callback, void* userData);
    // The callback and its user data, as last set.
    std::pair<Callback, void*> GetCallback();
    // True once a frame has been processed into the display's image: before
    // it, the image is only the display's empty buffer.
    bool HasImage() const { return m_imagesMade.load() > 0; }
    // The image made counts as none again, until the next frame is
    // processed (its settings changed under it).
    void ForgetImage() { m_imagesMade = 0; }
    // Runs copy (an image getter's copy out of the display) with the
    // display's image held still; `counter` gets the hardware counter of
    // the frame the image was made of (as its callback was told; -1 before
    // any).
    template <typename Copy>
    bool CopyImage(Copy copy, int& counter)
    {
        kvzMutexHandleLock lock(m_mutex);
        const bool copied = copy();
        counter = m_imageCounter.load();
        return copied;
    }

    // While `heldBack` is set, a processed image is not told (neither
    // counted nor called back); `telling` is held while one is, so that
    // whoever sets the flag can wait for a picture being told. None: every
    // image is told.
    void SetHoldBack(std::mutex* telling, const std::atomic<bool>* heldBack)
    {
        m_telling = telling;
        m_heldBack = heldBack;
    }

    // A picture made while held back, told once the hold goes without a
    // layout in between (the change was taken back: the settings are again
    // those it was made with), on the processing thread before its next
    // pass; nothing when none waits, or while held back again.
    void TellHeldPicture() const;
    // The picture held back is of a layout left behind: never told. With
    // the displays locked.
    void ForgetHeldPicture() const;

    const DisplayInfo& GetInfo() const { return m_info; }

    int ReadIntParam(const char* name, int defaultValue, int compare = 0, bool* changed1 = nullptr,
                     bool* changed2 = nullptr) const;
    bool ReadBoolParam(const char* name, bool defaultValue, bool compare = false, bool* changed = nullptr) const;
    UPoint ReadPointParam(const char* name, const UPoint& defaultValue) const;
    URect ReadRectParam(const char* name, const URect& defaultValue) const;
    std::wstring ReadStringParam(const char* name, const std::wstring& defaultValue) const;
    void ReadArrayParam(const char* name, std::vector<int>* out) const;
    void ReadGainCurveParam(const char* name, UGainCurve* out) const;
    void ReadAsrParams(prmsFilterB& filter) const;

    // Every row of the table into its field of record.
    template <typename Record>
    void ReadIntParams(Record& record, IntParamTable<Record> table) const
    {
        for (const IntParam<Record>& row : table)
            row.field(record) = ReadIntParam(row.name, row.defaultValue);
    }

    static IntParamTable<prmsFilterB> AsrTable();

protected:
    static bool HasData(const CineBlock::Frame& frame) { return frame.data && frame.id >= 0; }
    static CineBlock::Frame EmptyFrame() { return {nullptr, -1, 0}; }
    // The callback with the frame's id and extra word, when one is set.
    void CallBack(const CineBlock::Frame& frame) const;
    // A time strip's image is one pass of the sequence: whether `frames`
    // more of the first block's frames (those lost on the way among them)
    // complete the frames of a pass since the last image told. A pass whose
    // frames the collector took in two polls is told once, when its last
    // came, and a batch of more than a pass once.
    bool CompletesPass(int frames);
    // Counts the frames lost before the shown one of `counter` (the first
    // block's hardware counter, running to lastCounter) as dropped; the
    // lost, at most `most` (a strip's width).
    int CountLostBefore(int counter, int lastCounter, int most);
    // The same for the frame of the first block taken last (FetchFrames,
    // TakeCurrentFrame), with no bound. A frame drawn again from the cine
    // (ProcessCineFrame) takes none and tells no gap.
    void CountLostBeforeTaken();
    // The first block's current frame and its hardware counter, with the
    // block's lock held.
    void TakeCurrentFrame(CineBlock& block);
    void TakeCounters(const CineBlock& block);
    // The three tint settings, each compared with the value held; true when
    // one changed.
    bool ReadChroma(const char* chromaName, int& chroma, int& saturation, int& hue) const;
    int ProbeElements(int fallback) const;
    // The grey map of the B-type displays.
    void ReadGreyMap(prmsMapB& map) const;
    // "B Line Density" plus its adjustment.
    int ReadLineDensity() const;

    DisplayInfo m_info;
    CAssignedVariableCollection* m_variables = nullptr;
    Callback m_callback = nullptr;
    void* m_callbackUserData = nullptr;
    const KvzProbe* m_probe = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::vector<CineBlock*> m_cineBlocks;
    CineBlock::Frame m_frames[2];
    int m_frameCounts[2] = {0, 0};
    // The hardware counter of m_frames[0] and the block's last counter.
    int m_takenCounter = 0;
    int m_lastCounter = 0;
    LineGap m_shownGap;
    // The first block's frames taken since the last pass completed.
    int m_framesIntoPass = 0;
    // Written by the processing thread, read by any.
    std::atomic<long> m_droppedFrames{0};
    // Frames processed since the display was made (processing thread, or the
    // caller's for a cine frame); read by any.
    mutable std::atomic<long> m_imagesMade{0};
    // The hardware counter of the frame of the image made last, set with
    // the display's lock held.
    mutable std::atomic<int> m_imageCounter{-1};
    std::mutex* m_telling = nullptr;
    const std::atomic<bool>* m_heldBack = nullptr;
    // The counter and extra word of the picture made last while held back
    // and not told; under *m_telling.
    mutable std::optional<CineBlock::Frame> m_heldPicture;
    kvzMutex::Handle m_mutex;
};

} // namespace lumbo
