#pragma once

#include "Display/IDisplay.h"
#include "Display/IFrameListener.h"
#include "Display/IFrameProvider.h"
#include "Display/IOverlayed.h"
#include "Display/SRegion.h"
#include "Presets/IProvider.h"
#include "actions/ActionEnums.h"
#include "actions/cSigSlot.h"
#include "imgchain/DisplayInfo.h"
#include "platform/HandleTable.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CWnd.h"
#include "sysutil/CineBlock.h"
#include "sysutil/MemoryBlock.h"
#include "sysutil/VariableTypes.h"
#include "variables/VariableReader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CAssignedVariableCollection;
class CModeVariableCollection;
class COverlay;
class CSystemVariableCollection;
class CVariableBase;
class prmsFilterB;
class spectralTraceData;

// The base of every display window: one image of the current layout. It
// keeps the cine blocks the display reads and which of their frames is to be
// processed next, an off-screen 32-bit image of the client size that the
// display kinds render into, and puts that image on the screen through the
// base overlay's mask so that no zone window over it is painted over.
class CDisplay : public CWnd,
                 public VariableReader,
                 public IDisplay,
                 public IFrameProvider,
                 public IProvider<IFrameListener>,
                 public IOverlayed {
public:
    enum ETimerType { TIMER_PROCESS = 0, TIMER_DRAW = 1, TIMER_SENSOR = 2 };

    using ImageSignal = cSignal<void, unsigned char*, int, int, int>;
    using CineUpdateSignal = cSignal<void>;

    CDisplay();
    ~CDisplay() override;

    virtual bool Create(const DisplayInfo& info, CAssignedVariableCollection* variables, CWnd* parent);
    using SavedCineBlocks = std::map<std::wstring, std::pair<uData, std::unique_ptr<CineBlock>>>;

    virtual int GetPersistence() { return 0; }
    // Frames held by the shortest block; 0 without blocks.
    virtual int GetFrameCount();
    // Capacity of the first block; 0 without blocks.
    virtual int GetMaxCineFrames(bool);
    // Replays one cine frame, building up the persistence history from the
    // frames before it; -1 keeps the blocks where they are. Skipped (and
    // true) while another thread processes.
    virtual bool ProcessFrame(int frame, bool persistence, bool remember, bool);
    virtual void Draw(CDC* dc);
    virtual bool ProcessAudio(int, int) { return true; }
    // Notifies the frame listeners; kinds call it after their own processing.
    virtual void Process();
    virtual void CalcTables() {}
    virtual void GetVariablesToAssign(std::vector<varAssignments>& assignments);
    virtual bool Init();
    virtual bool CopyInit(CDisplay* other);
    virtual void CopyOverlayMask(CDisplay* display, CBitmap* overlayMask);
    virtual bool SendSecondaryImages(bool) { return true; }
    virtual bool EndNoData(bool) { return false; }
    virtual bool ProcessCineStore(int, int, int, int) { return true; }
    virtual void GetMicronsPP(int& x, int& y) { x = y = 0; }
    virtual unsigned char* GetBitmapDataPtr() { return m_imageBuffer.Ptr(); }
    virtual bool InjectImage(unsigned char*, int, int) { return false; }
    virtual void GetRawDims(uData, int& a, int& b, int& c) { a = b = c = 0; }
    virtual bool StartNoData();
    // Steps every block past the frames that were pending; counts the skipped ones.
    virtual bool UpdateBuffers();
    // Whether the oldest pending frame of the blocks is to be processed.
    virtual bool NeedsUpdate();
    virtual bool ClearSpectrum();
    virtual void ToggleTrace() {}
    virtual void ResetDoppler() {}
    // Borrows block; frames are read from the first two. Null is ignored.
    virtual void AddCineBlock(uData kind, CineBlock* block);
    // Raw data of one frame (counted from the oldest) of one block; null, 0
    // and 0 for a block that does not exist. Untouched while another thread
    // processes.
    virtual void GetPreProcessFrame(const unsigned char*& data, int frame, int blockIndex, int& lineSize,
                                    int& lineCount);
    virtual int GetRegions(std::vector<SRegion>& regions);
    // Lines per second of a scrolling display.
    virtual double GetLineRate();
    virtual void OnCineRecordDone() {}
    virtual int GetCurrentLine() { return -1; }
    virtual int getAngle() { return -1; }
    virtual int getAmplitude() { return -1; }
    virtual void SetCinePlaying(bool) {}
    virtual void OnCineUpdateActivate();
    virtual void ConnectToCineUpdateSlot(CineUpdateSignal* signal);
    virtual void DisconnectToCineUpdateSlot();

    // IDisplay
    EDisplayType GetDisplayType() const override { return m_info.m_type; }
    CDisplayData GetData(uData kind, int& counter) override;
    // IOverlayed
    void MarkForRedraw() override;
    void GetWindRect(RECT* rect) override;

    void ClearCineBlocks();
    void TakeCineBlock(uData kind, std::unique_ptr<CineBlock> block);
    void RemoveCineBlocks();
    // Copies frames first..last of every block into blocks owned by target;
    // false at the first empty range or failed copy.
    bool CopyCineBlocks(CDisplay* target, int first, int last);
    // A copy of every block under the key "<display id>.<n>".
    void SaveCineBlocks(SavedCineBlocks& out);
    // Replaces the blocks by those of the files "<prefix><display id>.<n>*",
    // n = 0, 1, ... up to the first missing or unreadable one.
    void LoadCineBlocks(const std::wstring& prefix, std::vector<std::unique_ptr<CineBlock>>& out);
    // The probe sensor word of the current frame, into the status item.
    void UpdateTnTeeInfo();
    // The status item's frozen picture: the last kept angle.
    void SetStaticTnTeeInfo();

    // Any thread. The list is drawn on the drawing thread: once
    // RemoveOverlay returns, a drawing of the overlay in flight has ended
    // and no later one starts.
    void AddOverlay(COverlay* overlay);
    void RemoveOverlay(COverlay* overlay);
    void DrawWithOverlay(CDC* target, CDC* source, int xDest, int yDest, int width, int height, int xSrc,
                         int ySrc);
    void StartTiming(ETimerType timer);
    void EndTiming(ETimerType timer);
    CRect GetCRectVariable(const char* id, const CRect& defaultValue, const CRect& previous, bool* changed1,
                           bool* changed2) const;
    void GetDisplayRect(CRect& rect) const;
    void SetDisplayRect(const CRect& rect);
    void UpdatePosition();
    int GetDisplayIndex() const;
    int GetFlip() const { return m_flip; }
    // The one-bit mask of the overlay's zones over this display: black where
    // the image shows.
    CBitmap& GetMaskBitmap() { return m_maskBitmap; }
    std::string GetID() const { return m_info.m_id; }
    std::wstring GetName() const { return m_info.m_name; }
    bool IsActive() const { return m_active; }
    imagingMode GetImagingMode() const;
    bool IsVariableAssigned(const CVariableBase* variable) const;
    void Update(bool reposition);
    void SetCineState(int direction) { m_cineState = direction; }
    void SetOrigin(int x, int y) { m_origin = CPoint(x, y); }
    ImageSignal& GetImageSignal() { return m_imageSignal; }
    // Held by the display threads while a pass writes or reads the
    // off-screen image, so that a drawing never copies a half-written one.
    std::mutex& ImageMutex() { return m_imageMutex; }
    // True for a kind that merges into an image of its own and copies it in
    // under ImageMutex (or, when the merge is quicker than the copy, merges in
    // place under it), and whose Draw holds ImageMutex only while it copies
    // the shown image out: its pass then runs while a drawing draws.
    virtual bool MergesOffScreen() const { return false; }
    // ImageMutex held over a whole processing or drawing pass, for a kind
    // that merges or draws in place; free for one that merges off screen,
    // which locks only around its own copies.
    std::unique_lock<std::mutex> LockImageForPass()
    {
        if (MergesOffScreen())
            return {};
        return std::unique_lock(m_imageMutex);
    }

    static void SetOverlay(COverlay* overlay) { m_overlay = overlay; }

    static bool m_injectMode;
    static const CModeVariableCollection* m_modevariables;
    static const CSystemVariableCollection* m_systemvariables;
    // Auto-reset events of the display threads, made by the collection:
    // frames written into the cine blocks, images ready to be drawn.
    static platform::Handle m_dataready_event;
    static platform::Handle m_drawready_event;
    // The spectral trace record the zones and measurements read; set by the
    // host, filled by the live spectrum display.
    static spectralTraceData* m_pDopplerTraceData;

protected:
    virtual void UpdateDisplay(bool reposition);
    virtual void OnFrozenStateChanged() {}
    virtual void AdjustCineMinMax(int&, int&) {}
    virtual void OnRemoveCineBlocks() {}
    virtual CRect GetColorRectInPixels() { return CRect(); }
    virtual CValue GetDeltaPerPixelX();
    virtual CValue GetDeltaPerPixelY();
    // The part of the client area this display's image covers.
    virtual void ReadClientRect(CRect& rect) { GetClientRect(&rect); }

    void SetupCineBlocks(int frame, int pending);
    void ComputeRealtimeLR();
    void RecordDrawLineTime();
    void PopulateASRVariables(prmsFilterB& filter) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void PostNcDestroy() override;

    CRect GetAdjustedRect() const;
    void CopyMask(CDisplay* display, CBitmap* overlayMask, int width, int height);
    // The source rectangle of a w × h image mirrored by the flip bits.
    CRect FlippedSource(int w, int h) const;
    // One client-sized image drawn at xDest through the overlay mask; with a
    // flip bit it is mirrored into flip first.
    void DrawFlipped(CDC* dc, CBitmap& image, CBitmap& flip, int xDest);
    void Init(CDisplay* other);
    bool IsImageFrozen() const;
    // Milliseconds of the timer's last run; 0 outside the three timers.
    double CalcTiming(ETimerType timer) const;
    // The timing text as Draw prints it, and whether it is to be red.
    std::wstring TimingText(const CRect& update, bool& late);

    static COverlay* m_overlay;

    CPoint m_origin;
    CBitmap m_maskBitmap;
    ImageSignal m_imageSignal;
    cSlot<CDisplay, void> m_cineUpdateSlot;
    DisplayInfo m_info;
    bool m_active = true;
    int m_activeValue = 0;
    int m_pixelCount = 0;
    int m_pendingFrames[2] = {0, 0};
    // Recursive: a kind's own locking inside Process must not block the
    // cine replay that already holds it.
    std::recursive_mutex m_processMutex;
    std::mutex m_imageMutex;
    int m_cineFrame = -1;
    std::vector<std::unique_ptr<CineBlock>> m_ownedCineBlocks;
    double m_lineRate = -1.0;
    std::int64_t m_lastSweepStamp = 0;
    std::int64_t m_firstLineStamp = 0;
    std::int64_t m_lastLineStamp = 0;
    std::int64_t m_counterFrequency = 1;
    // Microseconds per line.
    double m_lineDuration = 0.0;
    double m_tnteePhase = 0.0;
    // Declared here for the kinds: colour is being processed, the last
    // "Color Visible", frames processed since the last settings update.
    bool m_colorOn = false;
    int m_colorVisible = 0;
    int m_framesSinceUpdate = -1;
    std::int64_t m_noDataStamp = 0;
    std::vector<std::pair<uData, CineBlock*>> m_cineBlocks;
    CineBlock::Frame m_currentFrames[2] = {};
    CBitmap m_imageBitmap;
    MemoryBlock m_imageBuffer;
    CRect m_clientRect;
    int m_flip = 0;
    int m_frameId = 0;
    std::vector<COverlay*> m_overlays;
    // Held over every use of the overlay list; an overlay may change the
    // list while it draws.
    mutable std::recursive_mutex m_overlaysMutex;
    int m_lastPrintedId = 0;
    bool m_frozen = false;
    bool m_showTiming = false;
    int m_dropped = 0;
    std::int64_t m_timerStart[3] = {0, 0, 0};
    double m_timings[3] = {0, 0, 0};
    int m_cineState = 3;
};
