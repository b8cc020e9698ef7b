#pragma once

#include "platform/CRect.h"
#include "platform/CString.h"
#include "platform/SystemTime.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/GdiplusBitmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Records a training video: a top-most page over the main window shows the
// author, title and description before the recording and a closing text
// after it; meanwhile the webcam window shows the operator. It chooses the
// video's file name, publishes the enable states of the tutorial actions
// and registers each confirmed take in videos.xml of the Videos folder. The
// host records the screen into GetVideoFilePath() while isRecording().
class CTutorialCreator : public CWnd {
public:
    // Timer 1 ends the page shown; timer 2 refreshes the action states.
    static constexpr std::uintptr_t kPageTimer = 1;
    static constexpr std::uintptr_t kStateTimer = 2;
    static constexpr unsigned kTitlePageMs = 11000;
    static constexpr unsigned kEndPageMs = 2000;
    static constexpr int kTutorialApp = 13;

    // Publishes "lessora_start" enabled, "lessora_record" and "lessora_stop"
    // disabled.
    CTutorialCreator();
    ~CTutorialCreator() override;

    // Asks for author, title and description and, on OK, opens a take.
    // 0 when the webcam window cannot be made, else 1.
    int Init();
    // The title page (once per take), then the webcam window; recording on.
    void StartPause();
    // Ends the take: the end page after a recording, and the video's entry.
    void Stop();
    void ToggleWebCam();
    void Destroy();
    bool isRecording() const { return m_recording; }
    // Empty outside a take; within one, the video's path in the Videos
    // folder, which is made when missing.
    std::wstring GetVideoFilePath();

    // Tests: the clock that names the videos (local time), and a divisor
    // for every timer's period.
    static void SetClock(std::function<SYSTEMTIME()> clock);
    static void SetTimerDivisor(unsigned divisor);

protected:
    int CreateWnd();
    void Show(int milliseconds, int pageKind);
    void ShowLessoraBar();
    int OnCreate() override;
    void OnPaint() override;
    void OnTimer(std::uintptr_t id) override;

private:
    void ShowStartPage(int milliseconds);
    void ShowEndPage(int milliseconds);
    static CRect RatioToPixel(const CRect& ratio, const CSize& size);
    void AddVideoToTutorialsXml();
    void StartTimer(std::uintptr_t id, unsigned milliseconds);
    void PublishStates();

    CString m_line2;
    CString m_line1;
    CString m_line3;
    CString m_videoFileName;
    int m_take = 0;
    int m_startPage = 1;
    int m_pageKind = 0;
    int m_pausePicture = 0;
    bool m_recording = false;
    std::unique_ptr<Gdiplus::Bitmap> m_barPicture;
    std::unique_ptr<Gdiplus::Bitmap> m_pausePictureImage;
    std::unique_ptr<Gdiplus::Bitmap> m_pagePicture;
    int m_barMode = 0;
    CString m_author;
    CString m_title;
    CRect m_pageRect;
};
