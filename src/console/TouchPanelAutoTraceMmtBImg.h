#pragma once

#include "actions/cSigSlot.h"
#include "commonui/CZoomView.h"
#include "console/AutoTraceTestData.h"
#include "console/TouchPanel.h"
#include "platform/gui/CFont.h"
#include "platform/gui/GdiplusBitmap.h"
#include "sysutil/UPoint.h"
#include "sysutil/USize.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDisplay;
class CMeasurement;
class CPackage;

// The touch-screen copy of the host display's B image on which the operator
// taps a follicle to have it traced. The page keeps an 8-bit grey copy of
// every B image, hands it to the segmentation engine, shows it through the
// intensity page's brightness, contrast and gamma with zoom and pan, draws
// the follicle traces and the result list over it and turns a tap into a
// seed point in image pixels. For tests it reads sample images and recorded
// frames, and injects recorded frames into the displays.
class CTouchPanelAutoTraceMmtBImg : public CTouchPanel {
public:
    // A new image is waiting for the GUI thread.
    static constexpr UINT kImageArrivedMessage = WM_APP + 0x173;
    static constexpr int kTouchPressSound = 6020;
    static constexpr int kTouchReleaseSound = 6019;

    CTouchPanelAutoTraceMmtBImg();
    ~CTouchPanelAutoTraceMmtBImg() override;

    void Show(int show, bool force, CBitmap* background, bool notify) override;
    void Draw(CDC* dc) override;
    void Redraw();

    // The host display's image signal: runs on the thread that emits it. It
    // only copies the image and hands it to the page's window.
    void OnUpdateBImage(unsigned char* image, int width, int height, int flags);
    void OnIntensityChanged(double brightness, double contrast, double gamma);
    void OnPackageSwitched(const CPackage& package);
    bool CalcMeasurement(const POINT& point);
    bool LoadTestData(const std::wstring& path);
    void ZoomIn();
    void ZoomOut();

    // Grey g (0 to 255) as the page shows it: never 0.
    static int MapIntensity(int grey, double brightness, double contrast, double gamma);

    const CZoomView& GetZoomView() const { return m_zoomView; }
    const USize& GetImageSize() const { return m_imageSize; }
    // The current image as 8-bit grey after mirroring; empty before the first.
    const std::vector<std::uint8_t>& GetGreyImage() const { return m_grey; }
    // The intensity-mapped image as 32-bit pixels, row by row.
    const std::vector<std::uint32_t>& GetPagePixels() const { return m_pagePixels; }
    const AutoTraceTestData& GetTestData() const { return m_testData; }
    bool GetTipFlag() const { return m_tipFlag; }
    const UPoint& GetSeedPoint() const { return m_seed; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct PendingImage {
        std::vector<std::uint8_t> pixels;
        int width = 0;
        int height = 0;
        int flags = 0;
    };

    // The GUI thread's part of a new image.
    void applyImage(const unsigned char* image, int width, int height, int flags);
    void takePendingImage();
    // The sample image in place of the display's, when the profile asks for one.
    bool loadSampleImage(const unsigned char*& image, int& width, int& height, std::vector<std::uint8_t>& pixels);
    void remapImage(double brightness, double contrast, double gamma);
    void currentIntensity(double& brightness, double& contrast, double& gamma) const;
    bool tipWanted() const;
    bool supportsFollicles() const;
    CDisplay* hostDisplay() const;
    bool inClientArea(const POINT& point) const;
    CRect clientArea() const;

    void onButtonDown(const POINT& point);
    void onMouseMove(const POINT& point);
    void onButtonUp(const POINT& point);

    cSlot<CTouchPanelAutoTraceMmtBImg, void, unsigned char*, int, int, int> m_slotImage;
    cSlot<CTouchPanelAutoTraceMmtBImg, void, CMeasurement*> m_slotMeasurement;
    cSlot<CTouchPanelAutoTraceMmtBImg, void, double, double, double> m_slotIntensity;
    cSlot<CTouchPanelAutoTraceMmtBImg, void, const CPackage&> m_slotPackage;
    cSignal<void> m_imageRequest;
    CFont m_listFont;
    CFont m_tipFont;
    std::vector<std::uint32_t> m_pagePixels;
    UPoint m_seed{-1, -1};
    bool m_pressing = false;
    bool m_moved = false;
    UPoint m_lastPosition{0, 0};
    AutoTraceTestData m_testData;
    int m_imageFlags = 0;
    CZoomView m_zoomView;
    USize m_imageSize{640, 480};
    std::vector<std::uint8_t> m_grey;
    std::unique_ptr<Gdiplus::Bitmap> m_questionIcon;
    bool m_tipFlag = false;

    // Hand-over of images from the display's thread: the slot fills the
    // pending image and posts once; the GUI thread takes it.
    std::mutex m_pendingMutex;
    PendingImage m_pending;
    bool m_pendingPosted = false;
    // Set while the page injects its own frames from the GUI thread, whose
    // echo on the image signal it does not take as a new image.
    bool m_injecting = false;
    std::thread::id m_guiThread;
};
