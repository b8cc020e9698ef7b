#pragma once

#include "platform/CPoint.h"
#include "platform/CSize.h"
#include "platform/CString.h"
#include "platform/capture/VideoInputDevices.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CWnd.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VideoCapture;
class VideoDevice;

// The small top-most window that shows the operator's webcam while a
// tutorial is recorded: it starts the camera named in the profile, takes
// its frames and shows them scaled to its client area; the operator drags
// it anywhere. One instance serves the process.
class CWebCamWnd : public CWnd {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    // Answered by EnumerateDevices when there is no video input device.
    static constexpr long kNoDevices = static_cast<long>(0x80040216);
    // Posted to the window when a frame waits for it.
    static constexpr UINT kFrameMessage = WM_APP + 1;

    // Makes the window (hidden) over the given window's bottom-right corner
    // and starts the camera. The first one made is the instance.
    explicit CWebCamWnd(CWnd* parent);
    // Stops the camera first: no frame arrives once it runs.
    ~CWebCamWnd() override;

    // The instance; made with the application's main window when there is
    // none.
    static CWebCamWnd* GetInstance();
    static bool HasInstance();
    // Deletes the instance, stopping its camera; the next GetInstance makes
    // a new one.
    static void ReleaseInstance();

    // Builds the capture anew and starts every device of that name (exact
    // case); the last of them is the active one. A capture that fails is
    // logged and leaves no device active.
    void InitCam(CString name);
    // Without an active device the camera is looked for again; then shown.
    void Play();
    // Hidden; the camera keeps running.
    void Pause();
    // Hidden, and the camera stopped.
    void Stop();
    void TogglePlay();
    BOOL IsPlaying() const;
    VideoDevice* GetActiveDevice() const { return m_active; }

    // GUI thread: copies a bottom-up picture of width × height at that bit
    // count (rows padded to 32 bits) to (x, y) of the frame bitmap, which
    // takes the picture's size first when it has another, and repaints.
    void DrawCapture(int x, int y, int width, int height, int bitsPerPixel, unsigned char* data);

    // The frame callback, on the device's capture thread: keeps the newest
    // whole frame of the device's negotiated size for the instance's GUI
    // thread and drops a shorter one.
    static void OnFrame(unsigned char* data, int length, int bitsPerPixel, VideoDevice* device);

    // The machine's video input devices: 0, or kNoDevices when there is
    // none, or the error code when they cannot be listed.
    static long EnumerateDevices(std::vector<platform::avi::VideoInputDevice>* devices);
    // Appends each device's name to the list, logs it and prints it with its
    // device path.
    static void DisplayDeviceInformation(const std::vector<platform::avi::VideoInputDevice>& devices,
                                         std::vector<std::wstring>* names);

    // Tests: while set, no webcam window can be made.
    static void SetCreationRefused(bool refused);

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnPaint() override;

private:
    BOOL CreateWnd(CWnd* parent);
    void ResizeFrameBitmap(CSize size);
    void DeleteCapture();
    void QueueFrame(const unsigned char* data, int length, int bitsPerPixel, CSize size);
    void DrawQueuedFrame();

    bool m_dragging = false;
    CPoint m_grab;
    std::unique_ptr<VideoCapture> m_capture;
    VideoDevice* m_active = nullptr;
    bool m_created = false;
    CDC m_memory;
    std::unique_ptr<CBitmap> m_frameBitmap;
    CSize m_frameSize;

    std::mutex m_frameMutex;
    HWND m_frameTarget = nullptr;
    std::vector<unsigned char> m_queuedFrame;
    CSize m_queuedSize;
    int m_queuedBits = 0;
    bool m_frameQueued = false;
    bool m_framePosted = false;
    std::vector<unsigned char> m_drawnFrame;

    static std::atomic<CWebCamWnd*> s_instance;
};
