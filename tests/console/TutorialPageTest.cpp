/*
 * Runs the tutorial page against a list of videos written to a scratch directory and checks which
 * buttons it makes and where a click sends each kind of file. The fixture loads strings and
 * presets and activates WH-Pelvis; a test then writes the list with videos(), makes the page with
 * shown() and clicks. Showing the page again builds its buttons anew from the active preset.
 * Presentations go to a stub xdg-open that records its arguments, Flash movies play inside the
 * page, and other files go to the video player, whose message boxes end up in boxes. PATH, the
 * message box answerer and the player are shared by the process, so the destructor puts them back.
 */
#include "TouchPageRig.h"

#include "Presets/CPreset.h"
#include "console/CShockwaveFlash.h"
#include "console/TouchButton.h"
#include "console/TouchPanelTutorial.h"
#include "platform/ChildOutput.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzPath.h"
#include "widgets/CVideoPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kTutorialPanel =
    R"(<Panel name="tutorial" type="24"><Rect width="400" height="340"/><HideButton style="10"/></Panel>)";

// A tutorial page whose movie window cannot be made.
class NoFlashTutorial : public CTouchPanelTutorial {
protected:
    // Reports failure without making a window, so a test can see what the page does then.
    bool CreateFlash(CShockwaveFlash&, const CRect&) override { return false; }
};

class TutorialPageTest : public TouchPageRig {
protected:
    TutorialPageTest()
    {
        // The tests compare button and box texts with these two strings, so they must change
        // together.
        KvzTString::loadStringTable(scratch.write("strings.txt", std::string(kStrings) +
                                                                     "touchscreen.tutorial.novideos=No videos\n"
                                                                     "videoplayer.msg.rendererror=Cannot play %s\n"));
        // The same directory that videos() writes to. The list does not exist until a test calls
        // it.
        kvzPath::setPath(kvzPath::Videos, scratch.file("Videos") + L"/");
        // The app numbers are what the list's entries are matched with: 13, the default of
        // entry(), belongs to WH-Pelvis, which is activated below.
        presets.factoryPreset("ABD-Liver", R"(probe="1" app="1")");
        presets.factoryPreset("WH-Pelvis", R"(probe="1" app="13")");
        presets.factoryPreset("VAS-Carotid", R"(probe="1" app="12")");
        loadPresetsMap();
        activate(L"WH-Pelvis");
        // Answers each box with OK at once, so no modal box holds up the test. The callback keeps
        // a pointer to this fixture and must be removed before the fixture goes.
        platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
    }
    ~TutorialPageTest() override
    {
        CVideoPlayer::DestroyInstance();
        platform::gui::setMessageBoxAnswerer({});
        // Set only by stubOpener(); tests without the stub leave PATH alone.
        if (!m_path.empty())
            setenv("PATH", m_path.c_str(), 1);
    }
    // A function of its own because ASSERT_TRUE cannot stand in the constructor, which calls this.
    void activate(const wchar_t* preset) { ASSERT_TRUE(modes.LoadPreset(CPreset(preset, CPreset::Any), 1)); }
    void videos(const std::string& entries) { scratch.write("Videos/videos.xml", "<videos>" + entries + "</videos>"); }
    // An empty app leaves the attribute out. The values go into the XML as they are, so they must
    // not hold quotes, ampersands or angle brackets.
    std::string entry(const std::string& title, const std::string& location, const std::string& app = "13")
    {
        return "<title title=\"" + title + "\" creator=\"Dr A\"" + (app.empty() ? "" : " app=\"" + app + "\"") +
               " location=\"" + location + "\"/>";
    }
    template <typename Page = CTouchPanelTutorial>
    Page& shown()
    {
        Page* made = nullptr;
        // The plain page comes from the rig's page(). A derived one is made here and read from the
        // same XML, since the test needs its override.
        if constexpr (std::is_same_v<Page, CTouchPanelTutorial>) {
            made = &page<CTouchPanelTutorial>(kTutorialPanel);
        } else {
            kvzXMLFile layout;
            EXPECT_TRUE(layout.open(scratch.write("tutorial.xml", kTutorialPanel), false));
            auto owned = std::make_unique<Page>();
            owned->serialize(&host, layout.getRootElement());
            made = owned.get();
            // m_panels takes the page over, so the reference returned stays good as long as the
            // rig keeps it.
            m_panels.emplace_back(owned.release());
        }
        made->Show(1, false, nullptr, true);
        return *made;
    }
    // An xdg-open first on PATH that writes its argument count and arguments
    // into a file.
    std::filesystem::path stubOpener()
    {
        const std::filesystem::path record = scratch.path() / "opened.txt";
        const std::filesystem::path bin = scratch.path() / "bin";
        std::filesystem::create_directories(bin);
        const std::filesystem::path script = bin / "xdg-open";
        // Writes to a .part file and renames it when complete. The test reads the record as soon
        // as it exists, so writing it directly could show half of it.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " << (record.string() + ".part")
                              << " && mv " << (record.string() + ".part") << " " << record.string() << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        // Copied before setenv, which may make the pointer from getenv invalid.
        m_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        // Placed first, so the stub is found before an installed xdg-open.
        setenv("PATH", (bin.string() + ":" + m_path).c_str(), 1);
        return record;
    }
    static std::string contents(const std::filesystem::path& file)
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path flashMovie()
    {
        const std::filesystem::path movie = scratch.path() / "tutorial.swf";
        // One second of plain red at 10 frames a second, encoded as Flash video. Only errors are
        // printed, and they go into the failure message below.
        const platform::ChildOutput made = platform::runForOutput(
            "/usr/bin/ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=64x48:r=10:d=1", "-c:v", "flv1", movie.string()},
            1 << 16, std::chrono::seconds(60));
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return movie;
    }

    std::vector<platform::gui::MessageBoxRequest> boxes;

private:
    std::string m_path;
};

} // namespace

TEST_F(TutorialPageTest, EntriesOfTheActiveApplicationBecomeButtons)
{
    // Of the four entries two have app 13. Liver has app 1, and Anyone has none, which does not
    // make it fit every application.
    videos(entry("Pelvis", "/v/pelvis.avi") + entry("Liver", "/v/liver.avi", "1") + entry("Anyone", "/v/any.avi", "") +
           entry("Ovary", "/v/ovary.avi"));
    CTouchPanelTutorial& page = shown();
    EXPECT_EQ(texts(page), (std::vector<std::wstring>{L"Pelvis", L"Ovary"}));
    EXPECT_EQ(byText(page, L"Ovary").GetName(), CString(L"/v/ovary.avi"));
    // The control id counts the buttons made, not the entries: Ovary is the fourth entry but the
    // second button, so its id is 1.
    EXPECT_EQ(byText(page, L"Ovary").GetDlgCtrlID(), 1u);
    activate(L"ABD-Liver");
    page.Show(1, false, nullptr, true);
    EXPECT_EQ(texts(page), std::vector<std::wstring>{L"Liver"});
}

TEST_F(TutorialPageTest, WithoutEntriesTheOnlyButtonSaysSoAndHidesThePage)
{
    // The first pass has no list at all, the second a list with nothing for the active
    // application. Both must end in the same single button.
    for (const bool file : {false, true}) {
        if (file)
            videos(entry("Liver", "/v/liver.avi", "1"));
        CTouchPanelTutorial& page = shown();
        ASSERT_EQ(texts(page), std::vector<std::wstring>{L"No videos"}) << file;
        click(*page.GetButtons().front());
        EXPECT_FALSE(page.IsVisible());
        EXPECT_TRUE(boxes.empty()) << "nothing was played";
    }
}

TEST_F(TutorialPageTest, ThreeButtonsLieOnTwoByTwoAndLongLocationsAreCut)
{
    // The path has 3 + 250 + 4 = 257 characters. The button's name keeps the first 200, that is
    // "/v/" and 197 times x.
    const std::string longPath = "/v/" + std::string(250, 'x') + ".avi";
    videos(entry("A", longPath) + entry("B", "/v/b.avi") + entry("C", "/v/c.avi"));
    CTouchPanelTutorial& page = shown();
    ASSERT_EQ(page.GetButtons().size(), 3u);
    CRect a;
    CRect b;
    CRect c;
    page.GetButtons()[0]->GetWindowRect(&a);
    page.GetButtons()[1]->GetWindowRect(&b);
    page.GetButtons()[2]->GetWindowRect(&c);
    EXPECT_EQ(a.top, b.top);
    EXPECT_GT(b.left, a.left);
    // The third button starts the second row, right under the first.
    EXPECT_EQ(c.left, a.left);
    EXPECT_GT(c.top, a.top);
    EXPECT_TRUE(page.GetButtons()[2]->IsWindowVisible());
    EXPECT_EQ(page.GetButtons()[0]->GetName().str(), std::wstring(longPath.begin(), longPath.begin() + 200));
}

TEST_F(TutorialPageTest, APresentationGoesToTheDesktopOpenerAsOneArgument)
{
    // Must come before the click, because the opener is looked up in PATH when it is started.
    const std::filesystem::path record = stubOpener();
    // A shell would split this name at the blank and the semicolon. The recorded count of 1 shows
    // that it arrives whole.
    const std::string talk = (scratch.path() / "Pelvic floor; talk.ppt").string();
    videos(entry("Talk", talk));
    CTouchPanelTutorial& page = shown();
    click(byText(page, L"Talk"));
    EXPECT_FALSE(page.IsVisible());
    // The opener runs as a process of its own, so its record may come after the click has
    // returned.
    ASSERT_TRUE(runQtUntil([&] { return std::filesystem::exists(record); }));
    EXPECT_EQ(contents(record), "1\n" + talk + "\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TutorialPageTest, AnExtensionInCapitalsGoesToTheVideoPlayer)
{
    const std::filesystem::path record = stubOpener();
    // The extension is compared with regard to case: .ppt goes to the opener, .PPT to the player.
    videos(entry("Talk", "/v/Talk.PPT") + entry("", "/v/untitled.avi"));
    CTouchPanelTutorial& page = shown();
    click(byText(page, L"Talk"));
    EXPECT_FALSE(page.IsVisible());
    ASSERT_EQ(boxes.size(), 1u) << "the player could not play it and said so";
    // The message names the file without its directory, while the caption is the entry's title.
    EXPECT_EQ(boxes[0].text, L"Cannot play Talk.PPT");
    EXPECT_EQ(boxes[0].caption, L"Talk");
    // The first click hid the page, so it has to be shown again for the second.
    page.Show(1, false, nullptr, true);
    click(*page.GetButtons().at(1));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, L"/v/untitled.avi") << "the path stands for a missing title";
    EXPECT_FALSE(std::filesystem::exists(record));
}

TEST_F(TutorialPageTest, AFlashMoviePlaysInThePageUntilClosed)
{
    const std::filesystem::path movie = flashMovie();
    videos(entry("Movie", movie.string()) + entry("Other", "/v/other.avi"));
    CTouchPanelTutorial& page = shown();
    click(byText(page, L"Movie"));
    CShockwaveFlash* flash = page.GetFlash();
    ASSERT_NE(flash, nullptr);
    // Unlike the other kinds of file, a movie keeps the page open, as it plays inside it.
    EXPECT_TRUE(page.IsVisible());
    EXPECT_EQ(flash->GetWindowText(), L"flashviewer");
    EXPECT_EQ(flash->GetDlgCtrlID(), CTouchPanelTutorial::kFlashId);
    CRect client;
    page.GetClientRect(&client);
    CRect area;
    flash->GetWindowRect(&area);
    // GetWindowRect gives screen coordinates; the expected margin of 50 pixels is measured in the
    // page's client area.
    page.ScreenToClient(&area);
    EXPECT_EQ(area, CRect(50, 50, client.right - 50, client.bottom - 50));
    EXPECT_TRUE(flash->player().isOpen());
    for (const auto& button : page.GetButtons())
        EXPECT_FALSE(button->IsWindowVisible());

    // While a movie plays, closing the page also removes the player window. Showing the page again
    // must bring the buttons back.
    click(*page.GetCloseButton());
    EXPECT_EQ(page.GetFlash(), nullptr);
    EXPECT_FALSE(page.IsVisible());
    page.Show(1, false, nullptr, true);
    EXPECT_EQ(texts(page), (std::vector<std::wstring>{L"Movie", L"Other"}));
    for (const auto& button : page.GetButtons())
        EXPECT_TRUE(button->IsWindowVisible());
}

TEST_F(TutorialPageTest, AMovieWindowThatCannotBeMadeChangesNothing)
{
    videos(entry("Movie", "/v/movie.swf"));
    NoFlashTutorial& page = shown<NoFlashTutorial>();
    click(byText(page, L"Movie"));
    EXPECT_EQ(page.GetFlash(), nullptr);
    EXPECT_TRUE(page.IsVisible());
    EXPECT_TRUE(byText(page, L"Movie").IsWindowVisible());
}

TEST_F(TutorialPageTest, WithoutModeVariablesNoButtonsAreMade)
{
    params.modeVariables = nullptr;
    // Hands the changed parameters on before the page is made.
    applyParams();
    videos(entry("Pelvis", "/v/pelvis.avi"));
    // Not even the button with "No videos" is made.
    EXPECT_TRUE(shown().GetButtons().empty());
}
