#pragma once

#include "console/TouchPanel.h"

#include <memory>

class CShockwaveFlash;

// The tutorial videos and presentations of the active application, one
// button each, from videos.xml. A press plays the file: a video in the
// tutorial video player, a Flash movie inside the page, a presentation in
// the program the desktop opens such files with.
class CTouchPanelTutorial : public CTouchPanel {
public:
    static constexpr int kPanelType = 24;
    static constexpr int kRadioGroup = 24;
    static constexpr UINT kFlashId = 11011;
    // At most this much of an entry's location is used.
    static constexpr int kLocationLength = 200;

    CTouchPanelTutorial();
    ~CTouchPanelTutorial() override;

    void Show(int show, bool force, CBitmap* background, bool notify) override;
    void Play(const wchar_t* path, const wchar_t* title);

    // The movie window while a Flash movie is shown; null otherwise.
    CShockwaveFlash* GetFlash() const;

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Creates the movie window in the rectangle; false when it cannot.
    virtual bool CreateFlash(CShockwaveFlash& flash, const CRect& rect);

private:
    void BuildButtons();
    void addButton(const CString& caption, UINT id, int style, const CString& name);
    void openPresentation(const wchar_t* path);
    void playFlash(const wchar_t* path);
    void closeFlash();

    std::unique_ptr<CShockwaveFlash> m_flash;
};
