/*
 * Tests the on-screen keyboard page by touching its keys with simulated mouse clicks and watching
 * what a text field in another window receives. The fixture gives that field the focus and filters
 * its events into a log, so a test can compare the typed text, the exact order of presses and
 * releases, and the key state kept by platform::gui. Key state, developer mode, editor mode and
 * the last foreground window are shared by the whole process, so whatever a test changes has to be
 * put back. The Caps Lock test builds the same fixture by hand because it needs a virtual display
 * first.
 */
#include "TouchPageRig.h"

#include "../commonui/VirtualDisplay.h"

#include "console/ConsoleResourceState.h"
#include "console/ConsoleSounds.h"
#include "console/TouchPanelKeyboard.h"
#include "platform/SystemSounds.h"
#include "simulators/WaveOutMemorySink.h"
#include "platform/gui/KeyboardInput.h"
#include "sysutil/sysutil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

// These are the key codes that platform::gui::isKeyDown() and releaseKey() take, not Qt key
// values.
constexpr unsigned kShift = 0x10;
constexpr unsigned kCtrl = 0x11;

// The extra text goes inside the Panel element, after the background colour; the picture test uses
// it to add a Source.
std::string keyboardPage(int width, int height, const std::string& extra = "")
{
    return R"(<Panel name="keyboard" type="3"><Rect width=")" + std::to_string(width) + R"(" height=")" +
           std::to_string(height) + R"("/><BkColor r="0" g="0" b="80"/>)" + extra + "</Panel>";
}

// The key events a widget got: press (+) or release (-), Qt key and text.
class KeyLog : public QObject {
public:
    struct Event {
        bool press;
        int key;
        std::wstring text;
        // Lets whole event lists be compared with EXPECT_EQ, which checks order and count as well
        // as content.
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            events.push_back({event->type() == QEvent::KeyPress, key->key(), key->text().toStdWString()});
        }
        // Returning false passes the event on, so the field still types the character that was
        // logged.
        return false;
    }
};

// A text field of another window has the focus, as in patient entry.
class KeyboardPageTest : public TouchPageRig {
protected:
    KeyboardPageTest()
    {
        field = new QLineEdit(&form);
        form.resize(200, 40);
        form.show();
        // The window is made active before the field asks for the focus, since Qt gives the focus
        // only within the active window.
        QApplication::setActiveWindow(&form);
        field->setFocus();
        field->installEventFilter(&log);
        utilsOrvena::DevMode = false;
        utilsOrvena::SetIsResearchModeActiveCallback(nullptr);
    }
    ~KeyboardPageTest() override
    {
        // A latched modifier outlives the page's test in the shared key state and would turn the
        // next test's letters into capitals. Only keys that are down are released.
        for (unsigned modifier : {kShift, kCtrl, 0x12u})
            if (platform::gui::isKeyDown(modifier))
                platform::gui::releaseKey(modifier);
        utilsOrvena::DevMode = false;
        // The handle may belong to a window that was local to the test body and is gone by now.
        utilsOrvena::m_hwndLastForeground = nullptr;
        platform::gui::setKeyboardLayout(L"00000000");
    }
    CTouchPanelKeyboard& keyboard(int width = 1205, int height = 200, const std::string& extra = "")
    {
        CTouchPanelKeyboard& page = this->page<CTouchPanelKeyboard>(keyboardPage(width, height, extra));
        page.Show(1, false, nullptr, true);
        return page;
    }
    // Finds the first real key that satisfies the condition; row markers share the list and are
    // skipped. The result refers to the page's own key, so it must not be used after the page is
    // gone. A missing key throws, which fails the test instead of touching a wrong place.
    static const TouchKeyboardKey& key(const CTouchPanelKeyboard& page,
                                       const std::function<bool(const TouchKeyboardKey&)>& which)
    {
        for (const TouchKeyboardKey& k : page.GetKeys())
            if (!k.isRowMarker() && which(k))
                return k;
        throw std::logic_error("no such key");
    }
    static const TouchKeyboardKey& character(const CTouchPanelKeyboard& page, char c)
    {
        // The cast keeps a character above 127 from being compared as a negative number.
        return key(page, [c](const TouchKeyboardKey& k) { return k.normal == static_cast<unsigned char>(c); });
    }
    static const TouchKeyboardKey& special(const CTouchPanelKeyboard& page, unsigned char code)
    {
        // The code is compared only for keys that are not characters, so a character key with the
        // same value in that field cannot match.
        return key(page, [code](const TouchKeyboardKey& k) { return !k.isCharacter() && k.second == code; });
    }
    static void touch(CTouchPanelKeyboard& page, const TouchKeyboardKey& k)
    {
        // The centre of the key is touched, and press and release both reach the page before this
        // returns.
        const QPoint at(k.rect.CenterPoint().x, k.rect.CenterPoint().y);
        QTest::mousePress(page.widget(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(page.widget(), Qt::LeftButton, Qt::NoModifier, at);
    }
    std::wstring typed() const { return field->text().toStdWString(); }

    // The form is the field's Qt parent and deletes it. The log is declared last and so dies
    // first; Qt then drops it as a filter.
    QWidget form;
    QLineEdit* field = nullptr;
    KeyLog log;
};

using Event = KeyLog::Event;

TEST_F(KeyboardPageTest, TheRatioChoosesTheLayoutAndTheKeysFillTheRows)
{
    CTouchPanelKeyboard& wide = keyboard(1205, 200);
    // A unit of 50 makes the page 1205 / 50 = 24.1 units wide. Esc from 150 to 225 is 1.5 units,
    // and the function key area from 300 to 900 is 12 units by one row.
    EXPECT_EQ(50, wide.GetKeyUnit());
    EXPECT_EQ(50, wide.GetRowHeight());
    EXPECT_EQ(CRect(150, 0, 225, 50), special(wide, TouchKeyCode::Esc).rect);
    EXPECT_EQ(CRect(300, 0, 900, 50), wide.GetFunctionKeyArea());
    // The rig keeps both pages alive, so the wide one can still be asked further down. A row
    // height of 50 means four rows in 200 there and six rows in 300 here.
    CTouchPanelKeyboard& narrow = keyboard(780, 300);
    EXPECT_EQ(780 * 10 / 156, narrow.GetKeyUnit()) << "the narrow layout's rows are 156 tenths wide";
    EXPECT_EQ(50, narrow.GetRowHeight());
    EXPECT_EQ(CRect(0, 0, 50, 50), special(narrow, TouchKeyCode::Esc).rect);
    // Keys of negative width end at the right edge.
    for (unsigned char code : {TouchKeyCode::PageUp, TouchKeyCode::PageDown, TouchKeyCode::Insert,
                               TouchKeyCode::Delete, TouchKeyCode::Home, TouchKeyCode::End})
        EXPECT_EQ(780, special(narrow, code).rect.right) << int(code);
    for (unsigned char code : {TouchKeyCode::PageUp, TouchKeyCode::PageDown, TouchKeyCode::Right})
        EXPECT_EQ(1205, special(wide, code).rect.right) << int(code);
    EXPECT_EQ(1205, character(wide, ' ').rect.right);
}

TEST_F(KeyboardPageTest, ShiftLatchesForOneCharacter)
{
    CTouchPanelKeyboard& page = keyboard();
    EXPECT_EQ(std::vector<std::wstring>{L"a"}, page.GetLabels(character(page, 'a')));
    touch(page, special(page, TouchKeyCode::Shift));
    EXPECT_TRUE(platform::gui::isKeyDown(kShift));
    EXPECT_EQ(std::vector<std::wstring>{L"A"}, page.GetLabels(character(page, 'a')));
    // A key whose two characters differ by more than case has two labels, the shifted one first.
    EXPECT_EQ((std::vector<std::wstring>{L"!", L"1"}), page.GetLabels(character(page, '1')));
    touch(page, character(page, 'a'));
    EXPECT_EQ(L"A", typed());
    EXPECT_FALSE(platform::gui::isKeyDown(kShift));
    touch(page, character(page, 'a'));
    EXPECT_EQ(L"Aa", typed());
    // Shift is let go only after the character's own release, so both of its events carry the
    // capital. The second touch has no Shift around it.
    EXPECT_EQ((std::vector<Event>{{true, Qt::Key_Shift, L""}, {true, Qt::Key_A, L"A"}, {false, Qt::Key_A, L"A"},
                                  {false, Qt::Key_Shift, L""}, {true, Qt::Key_A, L"a"}, {false, Qt::Key_A, L"a"}}),
              log.events);
    EXPECT_EQ(field, QApplication::focusWidget()) << "the page never takes the focus";
    EXPECT_EQ(nullptr, page.GetPressedKey()) << "the release ends the press";
}

TEST_F(KeyboardPageTest, ShiftTouchedTwiceGoesDownThenDownAndUp)
{
    CTouchPanelKeyboard& page = keyboard();
    touch(page, special(page, TouchKeyCode::Shift));
    touch(page, special(page, TouchKeyCode::Shift));
    // The second touch sends another press before the release, so three events arrive and not two.
    EXPECT_EQ((std::vector<Event>{{true, Qt::Key_Shift, L""}, {true, Qt::Key_Shift, L""}, {false, Qt::Key_Shift, L""}}),
              log.events);
    EXPECT_FALSE(platform::gui::isKeyDown(kShift));
}

TEST_F(KeyboardPageTest, FunctionKeysOnlyInResearchOrDeveloperMode)
{
    CTouchPanelKeyboard& page = keyboard();
    const TouchKeyboardKey& f1 = special(page, TouchKeyCode::F1);
    // An empty label list goes with a dead key: the touch below sends nothing.
    EXPECT_TRUE(page.GetLabels(f1).empty());
    touch(page, f1);
    EXPECT_TRUE(log.events.empty());

    utilsOrvena::DevMode = true;
    EXPECT_EQ(std::vector<std::wstring>{L"F1"}, page.GetLabels(f1));
    touch(page, f1);
    EXPECT_EQ((std::vector<Event>{{true, Qt::Key_F1, L""}, {false, Qt::Key_F1, L""}}), log.events);
    utilsOrvena::DevMode = false;

    // The layout editor sees the function keys and sends nothing at all.
    log.events.clear();
    // The overlay is a single shared object, so editor mode is switched off again at the end of
    // the test.
    CTouchOverlay::getInstance()->SetEditor(true);
    EXPECT_EQ(std::vector<std::wstring>{L"F1"}, page.GetLabels(f1));
    touch(page, f1);
    touch(page, character(page, 'q'));
    EXPECT_TRUE(log.events.empty());
    CTouchOverlay::getInstance()->SetEditor(false);
}

TEST_F(KeyboardPageTest, ThePictureCoversTheFunctionKeysWhenItsFileExists)
{
    // One flat colour makes the result independent of how the small picture is fitted into the
    // area.
    QImage picture(24, 8, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    picture.save(QString::fromStdWString(scratch.file("Suite/keys.png")));
    CTouchPanelKeyboard& page = keyboard(1205, 200, R"(<Source><Img path="keys.png"/></Source>)");
    EXPECT_EQ(scratch.file("Suite/keys.png"), page.GetPicture());
    page.RedrawWindow();
    const QImage shown = page.widget()->grab().toImage();
    // Point (600, 25) is the middle of the function key area, which runs from 300 to 900 and is 50
    // high; x 175 lies within Esc, from 150 to 225.
    EXPECT_TRUE(near(shown.pixel(600, 25), 255, 0, 255)) << "over the function keys";
    EXPECT_FALSE(near(shown.pixel(175, 25), 255, 0, 255)) << "not over Esc";

    EXPECT_TRUE(keyboard(1205, 200, R"(<Source><Img path="missing.png"/></Source>)").GetPicture().empty());
}

TEST_F(KeyboardPageTest, GoingReleasesTheLatchedKeys)
{
    {
        CTouchPanelKeyboard& page = keyboard();
        touch(page, special(page, TouchKeyCode::Shift));
        touch(page, special(page, TouchKeyCode::Ctrl));
        EXPECT_EQ(CTouchPanelKeyboard::kShiftFlag | CTouchPanelKeyboard::kCtrlFlag, CTouchPanelKeyboard::GetModifiers());
        log.events.clear();
        // Destroys the page, so the reference above is dead from here on; the block ends its scope
        // at once. The log was emptied just before and now holds only the releases sent by the
        // page's destruction.
        m_panels.clear();
    }
    EXPECT_FALSE(platform::gui::isKeyDown(kShift));
    EXPECT_FALSE(platform::gui::isKeyDown(kCtrl));
    EXPECT_EQ((std::vector<Event>{{false, Qt::Key_Shift, L""}, {false, Qt::Key_Control, L""}}), log.events);
}

TEST_F(KeyboardPageTest, WithoutAnActiveWindowTheLastOneIsBroughtBack)
{
    CTouchPanelKeyboard& page = keyboard();
    RecordingWindow last;
    utilsOrvena::m_hwndLastForeground = last.GetSafeHwnd();
    // With no active window a key would have nowhere to go, so the page first activates the stored
    // one.
    QApplication::setActiveWindow(nullptr);
    touch(page, character(page, 'q'));
    EXPECT_EQ(last.windowWidget()->window(), QApplication::activeWindow());
}

TEST_F(KeyboardPageTest, ALocalLayoutLabelsAndTypesItsOwnCharacters)
{
    CTouchPanelKeyboard& page = keyboard();
    struct Case {
        const wchar_t* layout;
        char key;
        std::vector<std::wstring> labels;
    };
    const Case cases[] = {
        {L"00000407", 'y', {L"z"}},
        {L"00000407", ';', {L"\u00f6"}}, // one label: the two differ only in case
        {L"00000407", '2', {L"\"", L"2"}},
        {L"00000409", 'y', {L"y"}},
        {L"00000000", 'y', {L"y"}},
    };
    for (const Case& c : cases) {
        // The page was made before the setting changes, so the labels must follow the setting at
        // each call. The key is still found by its original character, whatever the layout.
        sysutil::WriteProfileStringW(L"System", L"KeyboardLanguage", c.layout);
        EXPECT_EQ(c.labels, page.GetLabels(character(page, c.key))) << c.key;
    }
    sysutil::WriteProfileStringW(L"System", L"KeyboardLanguage", L"00000407");
    // Typing follows the same layout as the labels: the key found as 'y' gives z, and Shift with
    // ';' gives the capital umlaut.
    touch(page, character(page, 'y'));
    touch(page, special(page, TouchKeyCode::Shift));
    touch(page, character(page, ';'));
    EXPECT_EQ(L"z\u00d6", typed());
}

TEST_F(KeyboardPageTest, APressAndAReleaseEachPlayTheirClick)
{
    WaveOutMemorySink sink{false};
    // Declared after the sink, so it is destroyed first: it stops the sound and then detaches the
    // backend while the sink still exists.
    struct Backend {
        explicit Backend(WaveOutMemorySink& sink) { platform::setWaveOutBackend(&sink); }
        ~Backend()
        {
            platform::PlaySound(nullptr, 0);
            platform::setWaveOutBackend(nullptr);
        }
    } backend(sink);
    std::string press;
    std::string release;
    ASSERT_TRUE(platform::resources::loadData(GetConsoleModule(), L"WAVE", kConsolePagePressClick, press));
    ASSERT_TRUE(platform::resources::loadData(GetConsoleModule(), L"WAVE", kConsolePageReleaseClick, release));
    // Only the number of bytes played shows which click was heard, so equal sizes would prove
    // nothing.
    ASSERT_NE(press.size(), release.size()) << "the two clicks must be told apart";
    CTouchPanelKeyboard& page = keyboard();
    const QPoint at(character(page, 'q').rect.CenterPoint().x, character(page, 'q').rect.CenterPoint().y);
    // Press and release are sent separately, because the first click has to be measured before the
    // second starts.
    QTest::mousePress(page.widget(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_NE(nullptr, sink.device());
    sink.device()->playAll();
    // The 44 bytes are the header of a plain PCM WAVE file, which is not played as sound.
    EXPECT_EQ(press.size() - 44, sink.device()->bytesPlayed());
    QTest::mouseRelease(page.widget(), Qt::LeftButton, Qt::NoModifier, at);
    sink.device()->playAll();
    EXPECT_EQ(release.size() - 44, sink.device()->bytesPlayed());
}

// A plain TEST, because TEST_F would build the fixture and its widgets before the body could start
// the display.
TEST(KeyboardPageCapsLock, CapsLockWithShiftLabelsLettersInLowerCase)
{
    VirtualDisplay display;
    if (!display.ready())
        GTEST_SKIP() << "Xvfb is needed";
    // Touching Caps toggles the lock, so the expectations below hold only if it starts off.
    ASSERT_FALSE(platform::gui::isKeyDown(platform::gui::kVkCapital));
    // The page's own rig, inside the display's lifetime.
    struct Rig : KeyboardPageTest {
        // The test base class is abstract; an empty body lets the fixture be created as an
        // ordinary object.
        void TestBody() override {}
        void run()
        {
            CTouchPanelKeyboard& page = keyboard();
            touch(page, special(page, TouchKeyCode::Caps));
            EXPECT_TRUE(platform::gui::isKeyDown(platform::gui::kVkCapital));
            EXPECT_EQ(std::vector<std::wstring>{L"A"}, page.GetLabels(character(page, 'a')));
            touch(page, special(page, TouchKeyCode::Shift));
            EXPECT_EQ(std::vector<std::wstring>{L"a"}, page.GetLabels(character(page, 'a')));
            touch(page, character(page, 'a'));
            // Shift cancels the lock for a letter. The touch also used up the Shift latch, so only
            // Caps is left to switch off.
            EXPECT_EQ(L"a", typed());
            touch(page, special(page, TouchKeyCode::Caps));
            EXPECT_FALSE(platform::gui::isKeyDown(platform::gui::kVkCapital));
        }
    } rig;
    rig.run();
}

} // namespace
