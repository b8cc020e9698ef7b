#pragma once

#include "imgchain/prmsFilterB.h"
#include "imgchain/prmsMapB.h"
#include "platform/Event.h"
#include "platform/Message.h"
#include "volumeslicer/_resliceParams.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class QWinWidget;
class ResliceDialog;
class VolumeStore;

// The process-wide entry of the reslice: collects the frames of a motorised
// sweep into a volume, reslices it on a render thread and shows the slice in
// the reslice window.
class CVolumeslicerTool : public QObject {
    Q_OBJECT
public:
    // Creates the tool on first use: call it on the GUI thread, which owns
    // the reslice window.
    static CVolumeslicerTool* getInstance();
    // The tool when the host has created it, else null; never creates one,
    // so any thread may ask.
    static CVolumeslicerTool* existingInstance() { return _volumeslicerTool; }
    static void destroyInstance();

    void init();
    void UpdateParams(_resliceParams params, prmsMapB map, prmsFilterB filter);
    bool AddImage(const std::uint8_t* frame, int lines, int samples, int index);
    void StartReslice();
    void StopReslice();
    bool CreateRenderThread();
    bool CreateInitResliceThread();
    bool ClearResliceView();
    void CloseResliceWindow();
    void CreateResliceWindow(HWND parent);
    void CreateQTWindow();
    // Saves the desktop as path + ".png".
    bool CaptureScreenshot(const QString& path);
    // The dialog's view takes ownership of image (delete[]).
    void SetBImage(unsigned char* image, int width, int height);
    void GetImageSize(int& width, int& height);
    int GetNumImages() const { return m_imageCount; }
    bool isAcquiring() const { return m_acquiring; }
    void setFreezeState(bool frozen) { m_renderingEnabled = !frozen; }

    ResliceDialog* dialog() const { return m_dialog.get(); }
    VolumeStore* store() const { return m_store.get(); }

signals:
    void setNotifyProgressBar(int value);

private:
    CVolumeslicerTool();
    ~CVolumeslicerTool() override;

    static int InvokeInitializationThread(CVolumeslicerTool* tool);
    static int InvokeRenderThread(CVolumeslicerTool* tool);
    void InitResliceThread();
    void RenderThread();
    void PauseRenderThread();
    void UnpauseRenderThread();
    void Close();
    void Connect();
    // Ends a thread of ours: raises its stop flag, wakes it and joins it.
    static void EndThread(std::unique_ptr<std::thread>& thread, std::unique_ptr<platform::Event>& event,
                          std::atomic<bool>& stop);
    void Progress(const char* slot, int value);

    std::unique_ptr<platform::Event> m_renderEvent;
    std::unique_ptr<platform::Event> m_initEvent;
    std::atomic<int> m_imageCount{0};
    std::unique_ptr<std::thread> m_renderThread;
    std::unique_ptr<std::thread> m_initThread;
    std::atomic<bool> m_acquiring{false};
    std::unique_ptr<VolumeStore> m_store;
    std::atomic<bool> m_renderingEnabled{false};
    // Guards the records; a standard mutex, which the thread checker sees.
    std::mutex m_mutex;
    _resliceParams m_params;
    prmsMapB m_map;
    prmsFilterB m_filter;
    std::unique_ptr<ResliceDialog> m_dialog;
    std::unique_ptr<QWinWidget> m_host;
    std::atomic<bool> m_stopRender{false};
    std::atomic<bool> m_stopInit{false};
    bool m_connected = false;
    // Thread starts and ends come from the host and the init thread.
    std::recursive_mutex m_threadLock;

    static std::atomic<CVolumeslicerTool*> _volumeslicerTool;
};
