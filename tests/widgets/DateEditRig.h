#pragma once

#include "platformgui/QtTestApp.h"

#include "platform/ScratchFolder.h"
#include "foundation/KvzTString.h"
#include "platform/DateTime.h"
#include "platform/SystemSounds.h"
#include "platform/UserLocale.h"
#include "platform/gui/MessageBox.h"
#include "simulators/WaveOutMemorySink.h"
#include "widgets/CQrmDateEdit.h"

#include <QLineEdit>
#include <QTest>

#include <cstdint>
#include <string>
#include <vector>

// A date field in a shown window, under a chosen locale, with "now" fixed at
// 19 December 2026 12:00, the warning beep going to a memory sound sink and
// message boxes answered (and kept) by the rig.
struct DateEditRig {
    // Set before the field is made: it reads the locale when constructed.
    struct LocaleChoice {
        explicit LocaleChoice(const char* name)
        {
            qtTestApp();
            UserLocale::SetLocale(name);
        }
        ~LocaleChoice() { UserLocale::SetLocale(""); }
    };

    explicit DateEditRig(const char* locale = "en_US") : chosen(locale)
    {
        COleDateTime::SetClock([] {
            SYSTEMTIME now{2026, 12, 6, 19, 12, 0, 0, 0};
            return now;
        });
        platform::setWaveOutBackend(&sink);
        sounds.store("SystemExclamation.wav", beepWave());
        platform::setSystemSoundFolder(sounds.path().string());
        KvzTString::loadStringTable(
            sounds.store("strings.txt", "widgets.qrmedit.daterangeprompt=Enter a date from %s to %s\n").wstring());
        platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& request) {
            asked.push_back(request.text + L" | beeped " + (beeped() ? L"yes" : L"no") + L" | text '" +
                            edit.GetWindowText() + L"'");
            return 1;
        });
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 120), nullptr, 0);
        edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 40), &parent, 11);
        other.Create(WS_CHILD | WS_VISIBLE, CRect(10, 60, 200, 90), &parent, 12);
    }
    ~DateEditRig()
    {
        platform::gui::setMessageBoxAnswerer({});
        platform::PlaySound(nullptr, 0);
        platform::setSystemSoundFolder("");
        platform::setWaveOutBackend(nullptr);
        KvzTString::unloadStringTable();
        COleDateTime::SetClock(nullptr);
    }

    QLineEdit* line() const { return qobject_cast<QLineEdit*>(edit.widget()); }
    std::wstring text() const { return edit.GetWindowText(); }
    bool beeped() const { return sink.device() != nullptr; }

    // Moves the focus and lets Qt deliver the focus events.
    void focusOn(CWnd& window)
    {
        parent.widget()->activateWindow();
        window.SetFocus();
        QCoreApplication::processEvents();
    }
    // Types the keys at the caret, through the window's own input.
    void type(const char* keys) { QTest::keyClicks(edit.widget(), keys); }
    void key(Qt::Key key) { QTest::keyClick(edit.widget(), key); }
    void caretAt(int position) { edit.SetSel(position, position); }
    int caret() const
    {
        int start = 0;
        int end = 0;
        edit.GetSel(start, end);
        return start;
    }

    // One short 16-bit mono PCM sound.
    static std::string beepWave()
    {
        const auto bytes = [](std::uint32_t value, int size) {
            std::string out;
            for (int i = 0; i < size; ++i)
                out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
            return out;
        };
        const std::string samples("\x01\x02\x03\x04", 4);
        std::string body = "WAVE";
        body += "fmt " + bytes(16, 4) + bytes(1, 2) + bytes(1, 2) + bytes(8000, 4) + bytes(16000, 4) + bytes(2, 2) +
                bytes(16, 2);
        body += "data" + bytes(static_cast<std::uint32_t>(samples.size()), 4) + samples;
        return "RIFF" + bytes(static_cast<std::uint32_t>(body.size()), 4) + body;
    }

    LocaleChoice chosen;
    ScratchFolder sounds;
    WaveOutMemorySink sink{true};
    std::vector<std::wstring> asked;
    CWnd parent;
    CQrmDateEdit edit;
    CEdit other;
};
