#pragma once

#include "Display/CDisplay.h"
#include "Display/DestroyWnd.h"
#include "Display/IFrameProvider.h"
#include "Presets/IProvider.h"
#include "foundation/CriticalSection.h"
#include "platform/HandleTable.h"
#include "variables/CAssignedVariableCollection.h"
#include "widgets/CCustomMutex.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class COverlay;
class CModeVariableCollection;
namespace platform {
class WorkerThread;
}

// The process-wide owner of the displays of the imaging screen: it reads
// their descriptions from displays.xml, makes the displays of the current
// layout (keeping those that survive a layout change), owns the overlay over
// them all, and runs the processing thread (frames into display images, to
// the frame listeners) and the drawing thread (images onto the screen).
//
// Create, RemoveAll and EraseMemory change the displays without locking:
// callers pause the threads around them.
class CDisplayCollection : public IFrameProvider, public IProvider<IFrameListener> {
public:
    using DisplayPtr = std::unique_ptr<CDisplay, DestroyWnd>;
    using CreateDisplayCallback = std::function<void(CDisplay*)>;

    // Makes the instance (and starts its threads) on first use; null only
    // when that fails.
    static CDisplayCollection* GetInstance();
    // Ends the threads if Terminate has not, then deletes the instance.
    static void DestroyInstance();

    void Initialize();
    // True when the layout has at least one display.
    bool Create(const CModeVariableCollection& modeVariables, CWnd* parent, bool removeCine);
    void RemoveAll();
    // A display the caller made and created itself (a kind of its own),
    // after those of the layout; the collection owns it until the next
    // Create or RemoveAll.
    void AddDisplay(DisplayPtr display);
    void RestoreZOrder();
    CreateDisplayCallback SetCreateDisplayCallback(CreateDisplayCallback callback);

    CDisplay* GetAt(int index) const;
    int GetSize() const { return static_cast<int>(m_displays.size()); }
    COverlay* GetBaseOverlay() const { return m_baseOverlay; }
    CDisplay* FindIndex(EDisplayType type, int index) const;
    // The union of the displays' rectangles; unchanged without displays.
    bool GetBoundRect(CRect& rect) const;
    // 0 for a layout of one image; -1 for a negative selection.
    int GetActiveDisplay(const CModeVariableCollection& modeVariables) const;
    // The display that carries the zones of the current mode.
    CDisplay* GetHostDisplay(const CModeVariableCollection& modeVariables) const;
    // The empty record, counter untouched, without a display at index.
    CDisplayData GetData(uData kind, int& counter, int index) const;
    // "Process" first, "Draw" second.
    CCustomMutex* GetMutexes() { return m_mutexes; }
    // Set by the acquisition side once frames are in the cine blocks.
    static platform::Handle GetDataReadyEventHandle();

    void EraseMemory(bool activeOnly);
    void ResetDoppler();
    void ToggleSpectrumTrace();

    static void SetInjectMode(bool inject) { CDisplay::m_injectMode = inject; }
    static bool GetInjectMode() { return CDisplay::m_injectMode; }
    bool InjectImage(unsigned char* image, int width, int height);

    bool ProcessDisplays();
    bool DrawDisplays();
    // Returns once neither thread is inside a pass; none starts one until
    // UnpauseThread.
    bool PauseThread();
    bool UnpauseThread();
    // Ends both threads; a thread that outlives the wait is logged and
    // still waited for (there is no forced ending).
    void Terminate();
    // Milliseconds Terminate gives each thread before it logs; tests shorten it.
    void SetTerminateWait(int milliseconds) { m_terminateWaitMs = milliseconds; }
    // Drawing passes that ran unpaused, for the host's statistics.
    std::uint64_t GetDrawPassCount() const { return m_drawPasses.load(); }

    void SetUpdateStatus(bool needsUpdate);
    bool NeedsUpdate() const;

private:
    struct Description {
        DisplayInfo info;
        std::unique_ptr<CAssignedVariableCollection> bindings;
    };

    CDisplayCollection();
    ~CDisplayCollection() override;

    static unsigned InvokeDisplayProcessing(void* collection);
    static unsigned InvokeDisplayDrawing(void* collection);
    unsigned RunThread(bool drawing);
    void GetEventHandles(platform::Handle out[2], bool drawing) const;
    static bool Exists(const Description& description);
    const Description* FindDescription(const std::string& id) const;
    void MoveOverlay(CRect bound, CWnd* parent);

    static CDisplayCollection* _displayCollectionSingleton;

    std::vector<DisplayPtr> m_displays;
    std::vector<Description> m_descriptions;
    COverlay* m_baseOverlay = nullptr;
    CCustomMutex m_mutexes[2];
    CreateDisplayCallback m_createDisplayCallback;
    platform::Handle m_terminateEvent = nullptr;
    platform::Handle m_unpauseEvent = nullptr;
    std::unique_ptr<platform::WorkerThread> m_processThread;
    std::unique_ptr<platform::WorkerThread> m_drawThread;
    bool m_needsUpdate = false;
    CriticalSection m_updateLock;
    std::atomic<int> m_terminateWaitMs{10000};
    std::atomic<std::uint64_t> m_drawPasses{0};
};
