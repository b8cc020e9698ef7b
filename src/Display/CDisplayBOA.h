#pragma once

#include "Display/CDisplayB.h"
#include "foundation/CriticalSectionLock.h"
#include "imgchain/ColorMap.h"
#include "imgchain/OAProcessor.h"
#include "imgchain/prmsOA.h"
#include "optoacoustic/OACine.h"
#include "optoacoustic/OAQueue.h"
#include "platform/OaLinkRecords.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

// What the opto-acoustic displays share: laser frames arrive from the
// controller's thread through the opto-acoustic manager, are checked and
// copied into the queue, and the processing side renders them into panes
// over the B image; cine review asks the controller to replay the frame of
// the reviewed moment. The kinds differ in their panes and in which frames
// they take.
//
// The controller's thread touches only the queue, the cine record and the
// pane size, which Init publishes atomically. Panes are written and drawn
// under the image lock.
class CDisplayBOA : public CDisplayB {
public:
    using LaserStatusSignal = boost::signals2::signal<void(oaImageInfo)>;

    ~CDisplayBOA() override;

    // Registers the live callback: the display made last gets the live frames.
    bool Create(const DisplayInfo& info, CAssignedVariableCollection* variables, CWnd* parent) override;
    boost::signals2::connection ListenToLaserStatusSignal(const LaserStatusSignal::slot_type& slot);
    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    int GetFrameCount() override;
    void AddCineBlock(uData kind, CineBlock* block) override;
    // Panes are written in place, so the processing pass holds the image lock.
    bool MergesOffScreen() const override { return false; }
    virtual void StartCineStore() {}
    // B frame, queued laser frames, then the panes.
    void Process() override;
    bool ProcessFrame(int index, bool persistence, bool remember, bool noDraw) override;
    bool ProcessCineStore(int, int index, int count, int) override;
    // Live frames were queued since the last pass: a pass is due even
    // without a new B frame.
    bool NeedsUpdate() override;

    // The manager's frame callback; context is the display. Always true.
    static bool newOAFrameInterrupt(void* context, oaFrameData* frame, uchar* bits);

    // The pane regions, columns × rows of them.
    int GetRegions(std::vector<SRegion>& regions) override;
    // Columns × rows panes: the mask covers them all.
    void CopyOverlayMask(CDisplay* display, CBitmap* overlayMask) override;
    // The B image sizes are a pane's; the 32-bit image is the B pane's
    // where the kind has one of its own.
    CDisplayData GetData(uData kind, int& frameId) override;

    // Whether a frame's byte length is what its header promises: an image
    // of 8, 16 or 32 bits per pixel exactly width × height × bits ÷ 8, an
    // alpha table no longer than the processor's table.
    static bool LengthFits(const oaImageInfo& info);

protected:
    // Frames that the kind takes at all, before the size checks.
    enum class Intake { everything, combinedAndAlpha, combinedAndAlphaWithWindow };

    // How the kinds differ beyond their panes.
    struct Traits {
        Intake intake;
        // The flag bits of the images asked of the controller.
        int requestedImages;
        // The cine store renders into store panes of its own and succeeds
        // without a B image.
        bool storeSet;
        // A live pass does nothing without a B frame.
        bool needsBFrame;
        // The frame listeners run under the processing mutex.
        bool notifyUnderLock;
        // The pane mask is rebuilt on every settings update, not only on
        // changes of the B geometry.
        bool maskOnEveryUpdate;
        // The live callback is registered at construction already, not
        // only by Create.
        bool liveFromConstruction;
        // The panes in the window: columns to a row.
        int columns;
        int rows;
    };

    explicit CDisplayBOA(const Traits& traits);

    // Blends the B image (and what lies over it) into the panes; called
    // with the B processor holding an image.
    virtual void BlendPanes() = 0;
    // The cine store's first frame clears what it is about to fill.
    virtual void ClearForCineStore() = 0;
    // The combined-image and alpha-table rendering of the kinds that show
    // only the combined image: alpha tables are loaded, and true is
    // returned for a combined frame of pane size that is to be set.
    bool TakeCombinedOrAlpha(OAData& frame);
    // Turns a combined pane image upside down in place and copies it into
    // the processor; false for anything else. Call with the processing
    // mutex held.
    bool StoreCombined(int flags, unsigned char* pixels, int length, int width, int height, int bitsPerPixel);

    // A pane of the window: the window's width and height shared out.
    void ReadClientRect(CRect& rect) override;
    // The B pane that the 32-bit image export shows; none by default.
    virtual const MemoryBlock* BPane() const { return nullptr; }
    // The B display's Init, then the panes with their bitmaps, drawn
    // straight from the panes when drawnFromPanes. The kind publishes the
    // pane size once its other buffers are made.
    bool InitPanes(MemoryBlock* panes, CBitmap* bitmaps, int count, bool drawnFromPanes);
    void UpdateDisplay(bool force) override;
    void CreateMaps() override;
    void OnFrozenStateChanged() override;
    void AdjustCineMinMax(int& first, int& last) override;
    void OnRemoveCineBlocks() override;
    void OnPaint() override;

    // The pane's sector mask in m_colorMask, for the blends.
    void CreateMask();
    // Allocates a pane buffer of w × h XRGB pixels, zero-filled.
    void AllocPane(MemoryBlock& pane);
    void RecreatePaneBitmap(CBitmap& bitmap);
    // Allocates the pane and makes the bitmap draw straight from its pixels,
    // so that drawing copies nothing in between; a plain bitmap when the
    // pane could not be allocated.
    void AllocDrawnPane(MemoryBlock& pane, CBitmap& bitmap);
    // Publishes the pane size to the controller's thread.
    void PublishPaneSize();
    // The B frame of the cine index into m_currentFrames[0]; asks for the
    // replay of its opto-acoustic frame and waits for it. True when a
    // replay was asked for.
    bool prepareFrame(int cineIndex);
    // The B processing step of a pass over m_currentFrames[0]; false when
    // there is no B frame to process.
    bool ProcessBFrame();
    // Copies the alpha bytes into the processor's total or relative table.
    void setAlphaChannelTotalRelative(const unsigned char* bytes, int length, bool total);
    // True when a combined frame of pane size: records and signals it.
    bool TakeCombinedFrame(const OAData& frame);
    // Whether a frame of these dimensions is a whole pane image.
    bool IsPaneImage(const oaImageInfo& info, const uchar* pixels) const;
    bool IsPaneImage(int flags, const uchar* pixels, int length, int width, int height, int bitsPerPixel) const;
    void RenderQueued(bool toStore);
    virtual void updateOAImage(OAData& frame, bool toStore) = 0;
    // Replaces the first unflagged region by columns × rows pane regions,
    // row by row; only those are kept.
    int SplitIntoPanes(std::vector<SRegion>& regions, int columns, int rows);
    // The pane buffers side by side, columns to a row of panes, as one
    // 32-bit image in out; out is left as it was when it or a pane is
    // missing or short.
    unsigned char* ComposePanes(MemoryBlock& out, const std::vector<const MemoryBlock*>& panes, int columns) const;
    // Refreshes each bitmap from its buffer (when buffers and the buffer are
    // given) and draws it at its pane position through the overlay mask,
    // columns to a row.
    void DrawPanes(CDC* dc, CBitmap* bitmaps, const MemoryBlock* const* buffers, int count, int columns);
    // The rows of a width × height image of bytesPerPixel into to, last row
    // first: the controller sends its images bottom up.
    static void CopyUpsideDown(void* to, const unsigned char* from, int width, int height, int bytesPerPixel);
    std::int32_t* Pixels(const MemoryBlock& pane) const { return reinterpret_cast<std::int32_t*>(pane.Ptr()); }
    // The unfreeze step beyond the cine record's reset.
    virtual void OnUnfrozen() {}
    // Reads the kind's own variables first in the settings update.
    virtual void ReadOwnVariables() {}
    // The optoacoustic state: a copy of the source's, or the first state without one.
    void InitOAState(CDisplayBOA* source);
    bool CopyOAInit(CDisplay* other);
    bool BlendCombined(std::int32_t* target);

    LaserStatusSignal m_laserStatusSignal;
    OAProcessor m_oaProcessor;
    int m_oaMapId = 1;
    ColorMap m_oaColorMap;
    prmsOA m_oaParams;
    std::atomic<std::int64_t> m_lastOAFrameId{-1};
    OACine m_oaCine;
    OAQueue m_oaQueue;

private:
    bool Accepts(const oaImageInfo& info, const uchar* pixels) const;
    void Queue(const oaImageInfo& info, const uchar* pixels, bool recordId);

    const Traits m_traits;
    std::atomic<int> m_paneWidth{0};
    std::atomic<int> m_paneHeight{0};
    std::atomic<bool> m_windowExists{false};
    std::atomic<bool> m_framesQueued{false};
};
