#pragma once

#include "Panoramic/PanoTable.h"
#include "Panoramic/ProgressThread.h"
#include "platform/CRect.h"
#include "platform/CountingSemaphore.h"
#include "platform/Message.h"
#include "platform/WorkerThread.h"
#include "sysutil/MemoryBlock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class FrameMatcher;

// One registered frame that moved: its motion against the frame before it,
// and where it lands on the panorama canvas.
struct FinalSetEntry {
    int dx = 0;
    int dy = 0;
    int dTheta = 0;
    double cost = 0.0;
    int slot = 0;
    double motion[9] = {};
    double chained[9] = {};
    double maxX = 0.0;
    double minX = 0.0;
    double maxY = 0.0;
    double minY = 0.0;
};

// Builds an extended field-of-view image from a sweep of B frames: the
// processing thread hands every frame to AddImage, a registration thread of
// its own finds each frame's motion against the last frame that moved by an
// exhaustive search through the motion table, and the frames are drawn into
// one grey canvas when the sweep ends.
class CPanoramic {
public:
    static constexpr int kMaxFrames = 600;
    static constexpr int kEnoughImages = 5;
    static constexpr int kMaxUnmatched = 20;
    static constexpr int kFrameWaitMilliseconds = 600;
    static constexpr UINT kResultMessage = WM_APP + 20;
    static constexpr long kMaxCanvasPixels = 26000000;
    static constexpr const wchar_t* kTableFile = L"MotionTable.dat";
    // The motion table built when the stored one is missing or damaged.
    static constexpr int kDefaultTableParams[CPanoTable::ParamCount] = {8, 2, 14, 64, 616, 16, 2, 4, 1, 28, 2};

    // Told of every balloon shown, by its text key.
    using BalloonObserver = std::function<void(const char* key)>;

    CPanoramic();
    virtual ~CPanoramic();
    CPanoramic(const CPanoramic&) = delete;
    CPanoramic& operator=(const CPanoramic&) = delete;

    // Before Init: who mirrors the progress window (a CProgressDialog on
    // the GUI thread, for instance).
    void SetProgressObserver(CProgressThread::Observer observer);
    // Before Init: the table built when the stored one cannot be used
    // (kDefaultTableParams unless set).
    void SetRebuildParams(const int* params);
    void SetBalloonObserver(BalloonObserver observer);

    bool Init();
    void Close();
    void SetImageDims(int width, int height);
    void SetROI(int top, int bottom);
    void SetOriginY(int y);
    CRect GetROI() const;
    int GetMinimumHeight() const;
    bool StartAcquisition(int micronsX, int micronsY);
    // The panoramic display's side is virtual, so that a display can be
    // driven without a registration running behind it.
    virtual bool AddImage(const uint8_t* frame);
    bool EndAcquisition(bool abort);
    // The data stay valid until the next composition or Close.
    virtual const uint8_t* GetLatestImage(int* width, int* height) const;
    void GetMicronsPP(int* x, int* y) const;
    virtual bool HasImageToView() const;
    virtual bool IsAcquiring() const { return m_acquiring; }
    bool IsInitialized() const { return m_initialised; }
    bool StoreLatestImage(const std::wstring& path) const;
    void SetResultWnd(HWND window) { m_resultWindow = window; }

    // What the registration has done so far in this acquisition.
    int GetPublishedCount() const { return m_published; }
    int GetProcessedCount() const { return m_processed; }
    int GetUnmatchedCount() const { return m_unmatched; }
    int GetFinalSetCount() const { return m_finalSetCount; }
    // Entries below GetFinalSetCount(); read once the registration has ended.
    const FinalSetEntry* GetFinalSetEntry(int index) const;
    // Whether a registration thread exists and has not ended.
    bool IsProcessThreadStillActive() const;

    static void TransformDraw(uint8_t* canvas, int32_t* weights, const uint8_t* slot, int width, int height,
                              int roiWidth, int roiHeight, double xMax, double xMin, double yMax, double yMin,
                              int tx, int ty, const double* chained);

private:
    bool LoadRegistryTable();
    void ValidateROI();
    bool IsEnoughImages() const { return m_published >= kEnoughImages; }
    uint8_t* GetImage(int slot) const;
    unsigned PanoramicProcessThread();
    bool ProcessImage();
    bool Connect(int current, int reference, int* dx, int* dy, int* dTheta, double* cost);
    void ComparisonBand(int* r0, int* r1) const;
    void AddToFinalSet(int slot, int dx, int dy, int dTheta, double cost);
    bool BuildFinalImage();
    void StartProcessThread();
    std::unique_ptr<platform::WorkerThread> TakeProcessThread();
    void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void PostText(const char* key) const;
    void HideProgress() const;
    void Balloon(int line, int kind, const char* key) const;
    int TableWidth() const { return m_params[CPanoTable::RoiWidth]; }
    int TableHeight() const { return m_params[CPanoTable::RoiHeight]; }
    int StoredRows() const;

    std::unique_ptr<platform::CountingSemaphore> m_semaphore;
    mutable std::mutex m_threadLock; // guards the thread handle, started on the frame path
    std::unique_ptr<platform::WorkerThread> m_processThread;
    std::unique_ptr<CProgressThread> m_progressThread;
    CProgressThread::Observer m_progressObserver;
    // Shared by the frame path, the registration thread and the GUI thread.
    std::atomic<bool> m_acquiring{false};
    std::atomic<bool> m_initialised{false};
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_roiHeight = 60;
    int m_roiTop = 0;
    int m_originY = 0;
    int m_currentMotion[3] = {};
    std::atomic<int> m_stored{0};
    std::atomic<int> m_processed{0};
    int m_referenceIndex = 0;
    std::atomic<int> m_finalSetCount{0};
    std::atomic<int> m_published{0};
    std::atomic<int> m_unmatched{0};
    int m_params[CPanoTable::ParamCount] = {};
    int m_rebuildParams[CPanoTable::ParamCount] = {};
    std::atomic<int> m_composedWidth{0};
    std::atomic<int> m_composedHeight{0};
    int m_micronsX = 0;
    int m_micronsY = 0;
    std::unique_ptr<FinalSetEntry[]> m_finalSet;
    std::unique_ptr<CPanoTable> m_table;
    std::unique_ptr<FrameMatcher> m_matcher;
    MemoryBlock m_slots;
    MemoryBlock m_composed;
    HWND m_resultWindow = nullptr;
    BalloonObserver m_balloonObserver;
};
