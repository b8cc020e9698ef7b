/*
 * Runs the reslice on two threads besides the caller's. UpdateParams stores the settings and
 * starts a short-lived init thread, which passes the geometry to the dialog, resets the store and
 * calls StartReslice; that creates or wakes the render thread, which calls the store's Render
 * until paused or stopped. m_mutex guards the settings, m_threadLock the thread and event
 * pointers, and atomic flags carry state between threads. A thread is joined with m_threadLock
 * released, because the init thread takes that lock itself.
 */
#include "volumeslicer/CVolumeslicerTool.h"

#include "platform/gui/QWinWidget.h"
#include "sysutil/kvzLogger.h"
#include "volumeslicer/ResliceDialog.h"
#include "volumeslicer/VolumeStore.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <chrono>

namespace {

constexpr const char* kSource = "src/Volumeslicer/VolumeslicerTool";

void LogInfo(const char* function, int line, const wchar_t* text)
{
    kvzLogger::kvzLogHelper(kSource, function, line, kvzLogger::LOG_INFO, 0)(text);
}

} // namespace

std::atomic<CVolumeslicerTool*> CVolumeslicerTool::_volumeslicerTool{nullptr};

CVolumeslicerTool* CVolumeslicerTool::getInstance()
{
    // The pointer is published only after init, so existingInstance gives other threads either
    // null or a tool with its store and dialog in place.
    if (_volumeslicerTool == nullptr) {
        auto* tool = new CVolumeslicerTool();
        tool->init();
        _volumeslicerTool = tool;
    }
    return _volumeslicerTool;
}

void CVolumeslicerTool::destroyInstance()
{
    // The exchange makes existingInstance return null before the delete begins; with no tool,
    // deleting null does nothing.
    delete _volumeslicerTool.exchange(nullptr);
}

CVolumeslicerTool::CVolumeslicerTool() = default;

CVolumeslicerTool::~CVolumeslicerTool()
{
    // Both threads use the store and the dialog, so they are joined before either is destroyed.
    ClearResliceView();
    m_store.reset();
    m_host.reset();
    m_dialog.reset();
}

void CVolumeslicerTool::init()
{
    if (!m_store)
        m_store = std::make_unique<VolumeStore>();
    m_imageCount = 0;
    m_acquiring = true;
    m_renderingEnabled = true;
    if (!m_dialog) {
        m_dialog = std::make_unique<ResliceDialog>();
        m_dialog->hide();
    }
}

void CVolumeslicerTool::UpdateParams(_resliceParams params, prmsMapB map, prmsFilterB filter)
{
    if (m_acquiring)
        StopReslice();
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_params = params;
        m_map = map;
        m_filter = filter;
    }
    m_store->SetParams(params, map, filter);
    // Each update runs one init thread of its own; the last one has done its
    // pass (or is told to stop) and is joined before the next starts.
    std::unique_ptr<std::thread> previous;
    std::unique_ptr<platform::Event> previousEvent;
    {
        std::lock_guard<std::recursive_mutex> guard(m_threadLock);
        previous = std::move(m_initThread);
        previousEvent = std::move(m_initEvent);
    }
    // CreateInitResliceThread lowers m_stopInit again, so the old thread is joined first;
    // otherwise it could miss its stop request.
    EndThread(previous, previousEvent, m_stopInit);
    CreateInitResliceThread();
}

bool CVolumeslicerTool::AddImage(const std::uint8_t* frame, int lines, int samples, int index)
{
    int frames = 0;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        frames = m_params.framesPerVolume;
    }
    // The count serves the progress bar and GetNumImages; the store is given index instead. Before
    // any settings arrive frames is 0, the test is true each time and the count stays at 1 after
    // the increment.
    if (m_imageCount >= frames - 1)
        m_imageCount = 0;
    m_store->AddFrame(frame, lines, samples, index);
    const int count = ++m_imageCount;
    // Keeps a frame count of 0 out of the division. At 50 of 200 frames the bar gets 50 * 100 /
    // 200 = 25.
    if (frames > 0)
        Progress("setImageProgress", count * 100 / frames);
    return true;
}

void CVolumeslicerTool::StartReslice()
{
    m_imageCount = 0;
    m_acquiring = true;
    CreateRenderThread();
    m_renderingEnabled = true;
}

void CVolumeslicerTool::StopReslice()
{
    // Pausing does not wait: a Render call already under way runs to its end, and the loop then
    // blocks on the event.
    PauseRenderThread();
    LogInfo("CVolumeslicerTool::StopReslice", __LINE__, L"Suspend reslice thread (ResetEvent)");
    m_acquiring = false;
    m_renderingEnabled = false;
}

bool CVolumeslicerTool::CreateRenderThread()
{
    std::lock_guard<std::recursive_mutex> guard(m_threadLock);
    const bool created = !m_renderThread;
    // The render loop waits on this event before each pass, so set lets it run and reset holds it.
    // The event has to exist before the thread, which fetches the pointer once and quits on null.
    if (!m_renderEvent)
        m_renderEvent = std::make_unique<platform::Event>(true, false);
    if (!m_renderThread) {
        m_stopRender = false;
        m_renderThread = std::make_unique<std::thread>(&CVolumeslicerTool::InvokeRenderThread, this);
    }
    UnpauseRenderThread();
    LogInfo("CVolumeslicerTool::CreateRenderThread", __LINE__, L"Resume reslice thread (SetEvent)");
    return created;
}

bool CVolumeslicerTool::CreateInitResliceThread()
{
    // Held to the end of the function. A new init thread needs this lock to fetch its event, so
    // the pause below comes before that thread's StartReslice can wake the render loop; in the
    // other order the pause could undo the start.
    std::lock_guard<std::recursive_mutex> guard(m_threadLock);
    const bool created = !m_initThread;
    if (!m_initEvent)
        m_initEvent = std::make_unique<platform::Event>(true, false);
    if (!m_initThread) {
        m_stopInit = false;
        m_initThread = std::make_unique<std::thread>(&CVolumeslicerTool::InvokeInitializationThread, this);
    }
    m_initEvent->set();
    PauseRenderThread();
    return created;
}

bool CVolumeslicerTool::ClearResliceView()
{
    // The init thread may still start the render thread, so it ends first;
    // neither is joined under the lock that thread starts take.
    std::unique_ptr<std::thread> init, render;
    std::unique_ptr<platform::Event> initEvent, renderEvent;
    {
        // Moving the pointers out leaves null behind, so a thread that has not yet fetched its
        // event finds null and returns.
        std::lock_guard<std::recursive_mutex> guard(m_threadLock);
        init = std::move(m_initThread);
        initEvent = std::move(m_initEvent);
    }
    EndThread(init, initEvent, m_stopInit);
    {
        std::lock_guard<std::recursive_mutex> guard(m_threadLock);
        if (m_renderThread) {
            m_acquiring = false;
            m_renderingEnabled = false;
        }
        render = std::move(m_renderThread);
        renderEvent = std::move(m_renderEvent);
    }
    EndThread(render, renderEvent, m_stopRender);
    return true;
}

// Must not be called from the thread being ended, which cannot join itself. The event is destroyed
// after the join because the thread's function holds a plain pointer to it.
void CVolumeslicerTool::EndThread(std::unique_ptr<std::thread>& thread, std::unique_ptr<platform::Event>& event,
                                  std::atomic<bool>& stop)
{
    if (!thread)
        return;
    // The flag goes up before the wake-up; otherwise a waiting thread could wake, find it still
    // false and carry on.
    stop = true;
    if (event)
        event->set();
    thread->join();
    thread.reset();
    event.reset();
}

void CVolumeslicerTool::CloseResliceWindow()
{
    if (m_acquiring)
        StopReslice();
    ClearResliceView();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (m_dialog)
        m_dialog->hide();
}

void CVolumeslicerTool::CreateResliceWindow(HWND parent)
{
    if (!m_host) {
        m_host = std::make_unique<QWinWidget>(parent);
        m_host->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // Closing the host hides it; the tool owns it and deletes it once.
    m_host->showCentered();
    CreateQTWindow();
}

void CVolumeslicerTool::CreateQTWindow()
{
    m_dialog->show();
    Connect();
}

void CVolumeslicerTool::Connect()
{
    // Once only: the receiver frees every image it gets.
    if (m_connected)
        return;
    // Direct delivery runs the slot on the emitting thread. That works because the view copies the
    // pixels under its own lock and only queues the repaint.
    connect(&m_store->Processor(), &CVolumeProcessor::setNotifyProcessedImage, m_dialog.get(),
            &ResliceDialog::setSagittalImage, Qt::DirectConnection);
    m_connected = true;
}

bool CVolumeslicerTool::CaptureScreenshot(const QString& path)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return false;
    const QPixmap desktop = screen->grabWindow(0);
    return !desktop.isNull() && desktop.save(path + ".png", "png");
}

void CVolumeslicerTool::SetBImage(unsigned char* image, int width, int height)
{
    m_dialog->setSagittalImage(image, width, height);
}

void CVolumeslicerTool::GetImageSize(int& width, int& height)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    width = height = 0;
    if (m_params.outputHeight > 0 && m_params.outputWidth > 0) {
        width = m_params.outputWidth;
        height = m_params.outputHeight;
    }
}

int CVolumeslicerTool::InvokeInitializationThread(CVolumeslicerTool* tool)
{
    tool->InitResliceThread();
    return 0;
}

int CVolumeslicerTool::InvokeRenderThread(CVolumeslicerTool* tool)
{
    tool->RenderThread();
    return 0;
}

void CVolumeslicerTool::Progress(const char* slot, int value)
{
    // Queued, so the bars are touched on the dialog's own thread although the init thread calls
    // this. The slot is looked up by name at run time: renaming it still compiles but breaks the
    // call.
    if (m_dialog)
        QMetaObject::invokeMethod(m_dialog.get(), slot, Qt::QueuedConnection, Q_ARG(int, value));
}

void CVolumeslicerTool::InitResliceThread()
{
    platform::Event* event = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_threadLock);
        event = m_initEvent.get();
    }
    if (event == nullptr || !event->wait(-1) || m_stopInit || !m_dialog)
        return;
    _resliceParams params;
    prmsMapB map;
    prmsFilterB filter;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        params = m_params;
        map = m_map;
        filter = m_filter;
    }
    Progress("setInitProgress", 25);
    m_dialog->setDisplayParams(params.depth, params.micronsX, params.micronsY, params.depthOffset);
    double needle[4];
    float pixelSize = 0.0f;
    m_store->Geometry(needle, pixelSize);
    // needle holds the origin's column and row, then the column and row steps, so needle + 2
    // points at the steps.
    m_dialog->setNeedle(needle, needle + 2, params.outputHeight, params.outputWidth, pixelSize);
    Progress("setInitProgress", 50);
    m_store->Reset(params, map, filter);
    Progress("setInitProgress", 80);
    // A stop raised during Reset has to end the pass here, or StartReslice would bring up the
    // rendering that the stopping caller wants down.
    if (m_stopInit)
        return;
    StartReslice();
    Progress("setInitProgress", 100);
}

void CVolumeslicerTool::RenderThread()
{
    platform::Event* event = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_threadLock);
        event = m_renderEvent.get();
    }
    while (event != nullptr && event->wait(-1) && !m_stopRender) {
        // Under setFreezeState the event stays set and the wait does not block, so the sleep keeps
        // the loop from spinning.
        if (m_renderingEnabled)
            m_store->Render();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void CVolumeslicerTool::PauseRenderThread()
{
    std::lock_guard<std::recursive_mutex> guard(m_threadLock);
    if (m_renderEvent)
        m_renderEvent->reset();
}

void CVolumeslicerTool::UnpauseRenderThread()
{
    std::lock_guard<std::recursive_mutex> guard(m_threadLock);
    if (m_renderEvent)
        m_renderEvent->set();
}

void CVolumeslicerTool::Close()
{
    ClearResliceView();
}
