// The tutorial recorder asks for the take's texts, names the video by the
// clock, publishes the tutorial actions' enable states, shows the title page
// before and the end page after a recording, and registers every confirmed
// take in videos.xml.

#include "platformgui/QtTestApp.h"

#include "StudyPictures.h"
#include "actions/IActionStateConsumer.h"
#include "commonui/IStateChangeConsumer.h"
#include "foundation/KvzTString.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/Utf8.h"
#include "platform/VideoProbe.h"
#include "platform/capture/VideoInputDevices.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"
#include "widgets/CLessoraDlg.h"
#include "widgets/capture/CTutorialCreator.h"
#include "widgets/capture/CWebCamWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr QRgb kPageBackground = qRgb(220, 230, 200);
constexpr QRgb kTitleBlue = qRgb(0, 107, 163);

// The enable states of the three tutorial actions as a consumer sees them.
class TutorialActions : public IActionStateConsumer {
public:
    TutorialActions()
    {
        for (const wchar_t* method : {L"lessora_start", L"lessora_record", L"lessora_stop"})
            RegisterActionSignal(ActionStateInfo(L"TutorialCreator", ActionStateType(3), method));
    }
    void OnActionState(const ActionStateInfo& key, int state) override { states[key.method] = state; }
    void OnActionText(const ActionStateInfo&, const std::wstring&, const std::wstring&) override {}

    std::map<std::wstring, int> states;
};

CLessoraDlg* openAuthorDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<CLessoraDlg*>(CWnd::FromWidget(widget)); dialog && widget->isVisible())
            return dialog;
    return nullptr;
}

// Whether the author dialog was open each time state 17 was raised or lowered.
class SystemStates : public ISystemStateConsumer {
public:
    void OnStateChange(ESystemStateChange code, bool value) override
    {
        if (code == eSystemTextInput)
            seen.push_back({value, openAuthorDialog() != nullptr});
    }
    std::vector<std::pair<bool, bool>> seen;
};

std::wstring fieldText(CLessoraDlg& dialog, int id)
{
    return dialog.GetDlgItem(id)->GetWindowText();
}

void click(CLessoraDlg& dialog, int id)
{
    QTest::mouseClick(dialog.GetDlgItem(id)->widget(), Qt::LeftButton);
}

// Acts on the author dialog once it is open during the next Init.
void whenDialogOpens(std::function<void(CLessoraDlg&)> act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (CLessoraDlg* dialog = openAuthorDialog()) {
            poll->stop();
            poll->deleteLater();
            act(*dialog);
        }
    });
    poll->start(10);
}

void confirmTake(const std::wstring& author, const std::wstring& title, const std::wstring& description)
{
    whenDialogOpens([=](CLessoraDlg& dialog) {
        dialog.GetDlgItem(CLessoraDlg::kAuthorId)->SetWindowText(author);
        dialog.GetDlgItem(CLessoraDlg::kTitleId)->SetWindowText(title);
        dialog.GetDlgItem(CLessoraDlg::kDescriptionId)->SetWindowText(description);
        click(dialog, IDOK);
    });
}

QImage pagePicture(CWnd& window)
{
    window.Invalidate();
    window.widget()->grab();
    std::lock_guard lock(window.bufferMutex());
    return window.backBuffer().copy();
}

// The box around every pixel of the colour.
QRect pixelsOf(const QImage& picture, QRgb colour)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

std::string xpath(const std::filesystem::path& file, const std::string& expression)
{
    std::string text = videoprobe::run("xmllint --xpath '" + expression + "' '" + file.string() + "' 2>/dev/null");
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

class TutorialRecorderTest : public ::testing::Test {
protected:
    TutorialRecorderTest()
    {
        qtTestApp();
        platform::ProfileStore::setFolder(m_folder.path() / "profile");
        studypictures::solid(m_folder, "icons/misc/title-screen-blank.png", 64, 48, QColor(kPageBackground));
        studypictures::solid(m_folder, "icons/misc/lessora_bar.png", 64, 8, QColor(Qt::gray));
        studypictures::solid(m_folder, "icons/misc/pause_button.png", 8, 8, QColor(Qt::gray));
        kvzPath::setPath(kvzPath::Icons, (m_folder.path() / "icons").wstring());
        kvzPath::setPath(kvzPath::Videos, videos().wstring());
        KvzTString::loadStringTable(m_folder
                                        .store("strings.txt", "lessora.endscreen1=Thank you for watching\n"
                                                              "lessora.endscreen2=The End\n"
                                                              "lessora.failed.webcam=No webcam window\n"
                                                              "lessoradlg.title=Tutorial\n")
                                        .wstring());
        platform::avi::setTestVideoDevices({});
        m_main.CreateEx(0, L"Main", L"", WS_POPUP, CRect(0, 0, 1280, 1024), nullptr, 0);
        AfxSetMainWnd(&m_main);
        CTutorialCreator::SetClock([] {
            SYSTEMTIME time{};
            time.wYear = 2024;
            time.wMonth = 3;
            time.wDay = 3;
            time.wHour = 14;
            time.wMinute = 5;
            time.wSecond = 9;
            return time;
        });
        CTutorialCreator::SetTimerDivisor(kDivisor);
        m_previousAnswerer = platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& box) {
            m_boxes.push_back(box.text);
            return IDOK;
        });
    }
    ~TutorialRecorderTest() override
    {
        platform::gui::setMessageBoxAnswerer(m_previousAnswerer);
        CWebCamWnd::ReleaseInstance();
        CWebCamWnd::SetCreationRefused(false);
        CTutorialCreator::SetClock(nullptr);
        CTutorialCreator::SetTimerDivisor(1);
        AfxSetMainWnd(nullptr);
        platform::avi::clearTestVideoDevices();
        KvzTString::unloadStringTable();
        kvzPath::setPath(kvzPath::Videos, L"");
        kvzPath::setPath(kvzPath::Icons, L"");
        platform::ProfileStore::setFolder({});
    }

    std::filesystem::path videos() const { return m_folder.path() / "Videos"; }
    std::filesystem::path videosXml() const { return videos() / "videos.xml"; }
    static std::wstring profile(const wchar_t* name)
    {
        return sysutil::GetProfileStringW(L"Settings\\Lessora", name, L"-");
    }

    static constexpr unsigned kDivisor = 100;

    ScratchFolder m_folder;
    GuiMessagePump m_pump;
    TutorialActions m_actions;
    CWnd m_main;
    std::vector<std::wstring> m_boxes;
    platform::gui::MessageBoxAnswerer m_previousAnswerer;
};

TEST_F(TutorialRecorderTest, ConfirmedDialogOpensATakeNamedByTheClock)
{
    CTutorialCreator recorder;
    EXPECT_EQ(m_actions.states[L"lessora_start"], 1);
    EXPECT_EQ(m_actions.states[L"lessora_record"], 0);
    EXPECT_EQ(m_actions.states[L"lessora_stop"], 0);
    EXPECT_EQ(recorder.GetVideoFilePath(), L"");

    SystemStates system;
    confirmTake(L"Dr Ann Lee", L"Knee scan", L"Medial meniscus");
    EXPECT_EQ(recorder.Init(), 1);
    EXPECT_EQ(system.seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, false}}));
    EXPECT_FALSE(std::filesystem::exists(videos()));
    EXPECT_EQ(recorder.GetVideoFilePath(), kvzPath::getPath(kvzPath::Videos, L"2024-03-03_14-05-09.mpg"));
    EXPECT_TRUE(std::filesystem::is_directory(videos()));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(profile(L"AuthorName"), L"Dr Ann Lee");
    EXPECT_EQ(profile(L"VideoTitle"), L"Knee scan");
    EXPECT_EQ(profile(L"VideoDescription"), L"Medial meniscus");

    // The states follow at the next refresh.
    EXPECT_EQ(m_actions.states[L"lessora_stop"], 0);
    ASSERT_TRUE(runQtUntil([&] { return m_actions.states[L"lessora_stop"] == 1; }));
    EXPECT_EQ(m_actions.states[L"lessora_record"], 1);
    EXPECT_EQ(m_actions.states[L"lessora_start"], 0);
}

TEST_F(TutorialRecorderTest, DialogShowsTheLastTextsClearsThemAndCancelKeepsTheStoredOnes)
{
    sysutil::WriteProfileStringW(L"Settings\\Lessora", L"AuthorName", L"Dr Ann Lee");
    sysutil::WriteProfileStringW(L"Settings\\Lessora", L"VideoTitle", L"Knee scan");
    sysutil::WriteProfileStringW(L"Settings\\Lessora", L"VideoDescription", L"Line one\nline two");
    CTutorialCreator recorder;
    std::vector<std::wstring> shown, cleared;
    whenDialogOpens([&](CLessoraDlg& dialog) {
        for (int id : {CLessoraDlg::kAuthorId, CLessoraDlg::kTitleId, CLessoraDlg::kDescriptionId})
            shown.push_back(fieldText(dialog, id));
        // Enter in the description makes a new line; it does not close the dialog.
        QWidget* description = dialog.GetDlgItem(CLessoraDlg::kDescriptionId)->widget();
        description->setFocus();
        QTest::keyClick(description, Qt::Key_Return);
        EXPECT_TRUE(dialog.IsWindowVisible());
        click(dialog, CLessoraDlg::kClearAllId);
        for (int id : {CLessoraDlg::kAuthorId, CLessoraDlg::kTitleId, CLessoraDlg::kDescriptionId})
            cleared.push_back(fieldText(dialog, id));
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(recorder.Init(), 1);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Dr Ann Lee", L"Knee scan", L"Line one\nline two"}));
    EXPECT_EQ(cleared, (std::vector<std::wstring>{L"", L"", L""}));
    EXPECT_EQ(profile(L"AuthorName"), L"Dr Ann Lee");
    EXPECT_EQ(profile(L"VideoDescription"), L"Line one\nline two");
    EXPECT_EQ(recorder.GetVideoFilePath(), L"");

    // A cancelled take registers nothing.
    recorder.Stop();
    EXPECT_FALSE(std::filesystem::exists(videosXml()));
    runQtUntil([] { return false; }, 100);
    EXPECT_EQ(m_actions.states[L"lessora_start"], 1);
    EXPECT_EQ(m_actions.states[L"lessora_stop"], 0);
    EXPECT_EQ(m_actions.states[L"lessora_record"], 0);
}

TEST_F(TutorialRecorderTest, TitlePageShowsOncePerTakeThenTheWebcam)
{
    CTutorialCreator recorder;
    confirmTake(L"Dr Ann Lee", L"Knee scan", L"Medial meniscus");
    ASSERT_EQ(recorder.Init(), 1);
    QElapsedTimer clock;
    clock.start();
    recorder.StartPause();
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_TRUE(recorder.IsWindowVisible());
    EXPECT_EQ(recorder.TimerElapse(CTutorialCreator::kPageTimer), 11000u / kDivisor);
    EXPECT_FALSE(CWebCamWnd::GetInstance()->IsPlaying());
    CRect place;
    recorder.GetWindowRect(&place);
    EXPECT_EQ(place, CRect(0, 0, 1280, 1024));

    // The title in its rectangle of thousandths: (640, 409, 1152, 512) here.
    const QImage page = pagePicture(recorder);
    EXPECT_EQ(page.pixel(5, 5) & 0xFFFFFF, kPageBackground & 0xFFFFFF);
    const QRect title = pixelsOf(page, kTitleBlue);
    ASSERT_FALSE(title.isEmpty());
    EXPECT_TRUE(QRect(QPoint(640, 409), QPoint(1151, 511)).contains(title)) << title.x() << "," << title.y();
    EXPECT_LT(title.left(), 660);
    EXPECT_LT(title.top(), 440);
    const QRect author = pixelsOf(page.copy(0, 505, 1280, 50), qRgb(0, 0, 0));
    EXPECT_FALSE(author.isEmpty());

    ASSERT_TRUE(runQtUntil([&] { return CWebCamWnd::GetInstance()->IsPlaying(); }));
    EXPECT_GE(clock.elapsed(), 11000 / kDivisor);
    recorder.GetWindowRect(&place);
    EXPECT_EQ(place.Height(), 0);

    // Once per take.
    recorder.StartPause();
    recorder.GetWindowRect(&place);
    EXPECT_EQ(place.Height(), 0);
    EXPECT_TRUE(CWebCamWnd::GetInstance()->IsPlaying());
    EXPECT_EQ(recorder.TimerElapse(CTutorialCreator::kPageTimer), 0u);
}

TEST_F(TutorialRecorderTest, StopAfterRecordingShowsTheEndPageAndRegistersTheVideo)
{
    CTutorialCreator recorder;
    confirmTake(L"Dr Ann Lee", L"Knee scan", L"Medial meniscus");
    ASSERT_EQ(recorder.Init(), 1);
    recorder.StartPause();
    recorder.Stop();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(CWebCamWnd::GetInstance()->IsPlaying());
    EXPECT_TRUE(recorder.IsWindowVisible());
    EXPECT_EQ(recorder.TimerElapse(CTutorialCreator::kPageTimer), 2000u / kDivisor);
    const QImage page = pagePicture(recorder);
    EXPECT_FALSE(pixelsOf(page, kTitleBlue).isEmpty());
    EXPECT_FALSE(pixelsOf(page.copy(0, 505, 1280, 50), qRgb(0, 0, 0)).isEmpty());
    EXPECT_EQ(recorder.GetVideoFilePath(), L"");
    EXPECT_EQ(xpath(videosXml(), "string(/videos/title[1]/@title)"), "Knee scan");
    ASSERT_TRUE(runQtUntil([&] { return !recorder.IsWindowVisible(); }));
    EXPECT_EQ(m_actions.states[L"lessora_start"], 1);
    EXPECT_EQ(m_actions.states[L"lessora_stop"], 0);
}

TEST_F(TutorialRecorderTest, TakesWithoutRecordingAreRegisteredUnderTitlesOfTheirOwn)
{
    CTutorialCreator recorder;
    ASSERT_FALSE(std::filesystem::exists(videosXml()));
    for (int take = 0; take < 3; ++take) {
        confirmTake(L"Dr Ann Lee", L"Knee scan", L"");
        ASSERT_EQ(recorder.Init(), 1);
        recorder.Stop();
        // No recording: no end page.
        EXPECT_FALSE(recorder.IsWindowVisible());
    }
    EXPECT_EQ(xpath(videosXml(), "name(/*)"), "videos");
    EXPECT_EQ(xpath(videosXml(), "count(/videos/title)"), "3");
    const std::string location = platform::toUtf8(kvzPath::getPath(kvzPath::Videos, L"2024-03-03_14-05-09.mpg"));
    const char* titles[] = {"Knee scan", "Knee scan1", "Knee scan2"};
    for (int i = 1; i <= 3; ++i) {
        const std::string entry = "/videos/title[" + std::to_string(i) + "]";
        EXPECT_EQ(xpath(videosXml(), "string(" + entry + "/@title)"), titles[i - 1]);
        EXPECT_EQ(xpath(videosXml(), "string(" + entry + "/@creator)"), "Dr Ann Lee");
        EXPECT_EQ(xpath(videosXml(), "string(" + entry + "/@app)"), "13");
        EXPECT_EQ(xpath(videosXml(), "string(" + entry + "/@location)"), location);
    }
}

TEST_F(TutorialRecorderTest, WebcamWindowThatCannotBeMadeEndsInit)
{
    CWebCamWnd::SetCreationRefused(true);
    CTutorialCreator recorder;
    SystemStates system;
    EXPECT_EQ(recorder.Init(), 0);
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ(m_boxes.back(), L"No webcam window");
    EXPECT_TRUE(system.seen.empty());
    EXPECT_FALSE(CWebCamWnd::HasInstance());
    EXPECT_EQ(recorder.GetVideoFilePath(), L"");
}

} // namespace
