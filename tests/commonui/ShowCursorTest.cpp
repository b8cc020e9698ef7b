/*
 * Checks what ShowCursorHelper tells the main window and what it puts back when it ends. Helpers
 * share the static m_count: the first one sends the opening messages, the last one to go sends the
 * closing ones, and a helper nested between them sends nothing. RecordingMainWindow keeps the
 * messages in order of arrival, so the tests compare whole sequences.
 */
#include "platformgui/QtTestApp.h"

#include "commonui/ShowCursorHelper.h"
#include "platform/CRect.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorClip.h"
#include "platform/gui/GuiMessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Sent&) const = default;
};

// The host's main window, recording what it is told.
class RecordingMainWindow : public CWnd {
public:
    RecordingMainWindow()
    {
        CreateEx(0, nullptr, L"main", 0, CRect(0, 0, 1024, 768), nullptr, 0);
        AfxSetMainWnd(this);
    }
    // Unregistered first, so that no pointer to a destroyed window stays behind as the main
    // window.
    ~RecordingMainWindow() override { AfxSetMainWnd(nullptr); }
    std::vector<Sent> sent;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Leaves out the lower-numbered system messages, such as those from creating the window.
        if (message >= WM_APP)
            sent.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Clips are only recorded without a display.
class NoDisplay {
public:
    NoDisplay()
    {
        // Copied, because the pointer from getenv may not survive a change to the environment. An
        // empty m_saved means there is nothing to restore.
        if (const char* display = std::getenv("DISPLAY"))
            m_saved = display;
        unsetenv("DISPLAY");
    }
    ~NoDisplay()
    {
        // Comes before DISPLAY is restored, so that lifting the clip is only recorded too.
        platform::gui::clipCursor(nullptr);
        if (m_saved)
            setenv("DISPLAY", m_saved->c_str(), 1);
    }

private:
    std::optional<std::string> m_saved;
};

} // namespace

TEST(ShowCursor, NestedHelpersOnTwoThreadsTellTheMainWindowOnce)
{
    qtTestApp();
    NoDisplay noDisplay;
    GuiMessagePump pump;
    RecordingMainWindow main;
    // Disabled beforehand, so that the check at the end can tell a restored state from a window
    // that was simply enabled.
    main.EnableWindow(false);
    const RECT clip{10, 20, 300, 400};
    platform::gui::clipCursor(&clip);

    std::atomic<bool> made{false}, release{false}, done{false};
    std::thread worker([&] {
        {
            ShowCursorHelper outer(true);
            made = true;
            // Keeps outer alive until inner has come and gone, so that inner is neither the first
            // nor the last helper.
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            platform::gui::clipCursor(nullptr);
        }
        done = true;
    });
    ASSERT_TRUE(runQtUntil([&] { return made.load(); }));
    {
        ShowCursorHelper inner(true);
        EXPECT_EQ(ShowCursorHelper::m_count, 2u);
    }
    release = true;
    // Messages are still handled here while outer ends; joining straight away would block the
    // thread that owns the window.
    ASSERT_TRUE(runQtUntil([&] { return done.load(); }));
    worker.join();

    // The origin of a screen-sized imaging area and the screen size, each
    // packed low word first.
    const std::vector<Sent> expected{
        {0x8016, 0, 1024 | (768 << 16)}, {0x8002, 1031, 0}, {0x803C, 1, 0},
        {0x8016, 0, 0},                    {0x8002, 1030, -1}, {0x803C, 0, 0},
    };
    EXPECT_EQ(main.sent, expected);
    EXPECT_EQ(ShowCursorHelper::m_count, 0u);
    // The clip and the main window's state are as they were.
    ASSERT_TRUE(platform::gui::cursorClip().has_value());
    EXPECT_EQ(CRect(*platform::gui::cursorClip()), CRect(clip));
    EXPECT_FALSE(main.IsWindowEnabled());
}

TEST(ShowCursor, WithoutRecentreTheOriginIsNotSent)
{
    qtTestApp();
    NoDisplay noDisplay;
    RecordingMainWindow main;
    {
        ShowCursorHelper helper(false);
    }
    // The same sequence as with recentring, less the two 0x8016 messages.
    const std::vector<Sent> expected{{0x8002, 1031, 0}, {0x803C, 1, 0}, {0x8002, 1030, -1}, {0x803C, 0, 0}};
    EXPECT_EQ(main.sent, expected);
}
