/*
 * Checks the annotation and pictogram pages against a preset whose lists the fixture writes
 * itself. The constructor writes the assignments, the factory preset and three small picture
 * files, loads the presets map and makes the preset current, so that the lists are in place before
 * a page is built. A test gets its page from shown(), which also starts the recording, and
 * compares texts, names and pictures or presses the buttons to see which list index each one
 * sends.
 */
#include "TouchPageRig.h"

#include "Presets/CPreset.h"
#include "commonui/utilsOrvena.h"
#include "console/TouchButton.h"
#include "console/TouchPanelAnnotations.h"
#include "console/TouchPanelPicto.h"
#include "sysutil/kvzPath.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The second annotation has an empty name on purpose of the index check: it gets no button but
// still counts as a place in the list.
constexpr const char* kAssignments = R"(<assignments>
  <preset name="ABD-Liver" state="1">
    <annotations name="Liver"><annotation name="a"/><annotation name=""/><annotation name="b"/></annotations>
    <pictograms name="Body"><pictogram source="liver.png"/><pictogram source="kidney.png"/><pictogram source="gall.png"/></pictograms>
  </preset>
</assignments>)";

// Two cells: three pictograms take two pages.
constexpr const char* kPictoPage = R"(<Panel name="picto" type="10">
  <Rect width="300" height="100"/>
  <Grid rows="1" columns="2" button_width="90" button_height="60"/>
</Panel>)";

// Four cells hold the two annotation buttons, so paging plays no part on this page.
constexpr const char* kAnnotationPage = R"(<Panel name="annotations" type="9">
  <Rect width="300" height="100"/>
  <Grid rows="2" columns="2" button_width="90" button_height="40"/>
</Panel>)";

class PictogramPagesTest : public TouchPageRig {
protected:
    PictogramPagesTest()
    {
        presets.settings("assignments.xml", kAssignments);
        presets.factoryPreset("ABD-Liver", R"(probe="1" app="1" master="1" factory="1")");
        for (const char* name : {"liver.png", "kidney.png", "gall.png"}) {
            // One solid colour fills the picture, so showsPicture() can look for it anywhere on a
            // button. The colour there and here must stay the same.
            QImage picture(16, 16, QImage::Format_RGB32);
            picture.fill(QColor(200, 30, 30));
            picture.save(QString::fromStdWString(presets.path(std::string("Pictograms/") + name)));
        }
        loadPresetsMap();
        EXPECT_TRUE(modes.LoadPreset(CPreset(L"ABD-Liver", CPreset::Any), 1));
        modes.OnChangePreset(CString(L"ABD-Liver"));
    }
    template <typename Page>
    Page& shown(const char* element)
    {
        Page& made = page<Page>(element);
        // Recording starts before Show(), so an action sent by showing the page would turn up in
        // the result of pressAll(). A second call in one test replaces the recorder.
        recorder = std::make_unique<PageRecorder>(made);
        made.Show(1, false, nullptr, true);
        return made;
    }
    // Presses every button of the current page.
    std::vector<SentAction> pressAll(const CTouchPanel& page)
    {
        for (const auto& b : page.GetButtons())
            click(*b);
        return recorder->takeActions();
    }
    // The button draws the pictograms' red.
    static bool showsPicture(CTouchButton& button)
    {
        // Renders the button's widget into an image and stops at the first pixel close to the red;
        // one such pixel is enough.
        const QImage face = button.widget()->grab().toImage();
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                if (near(face.pixel(x, y), 200, 30, 30))
                    return true;
        return false;
    }
    std::unique_ptr<PageRecorder> recorder;
};

TEST_F(PictogramPagesTest, AnnotationsWithTextGiveButtonsThatInsertByTheirPlaceInTheList)
{
    CTouchPanelAnnotations& page = shown<CTouchPanelAnnotations>(kAnnotationPage);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), texts(page));
    // The last number is the place in the preset's list, not the button's: "b" is the second
    // button but the third entry, so it sends 2.
    EXPECT_EQ((std::vector<SentAction>{{1, 33, 0}, {1, 33, 2}}), pressAll(page));
}

TEST_F(PictogramPagesTest, AnnotationPageWithoutModeVariablesKeepsItsButtons)
{
    CTouchPanelAnnotations& page = shown<CTouchPanelAnnotations>(kAnnotationPage);
    // Unlike in the pictogram test at the end, the variables go away after the page has been
    // filled. Hiding and showing it again must not empty it.
    params.modeVariables = nullptr;
    applyParams();
    page.Show(0, false, nullptr, true);
    page.Show(1, false, nullptr, true);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), texts(page));
}

TEST_F(PictogramPagesTest, PictogramButtonsShowTheFilesAndSpreadOverPages)
{
    CTouchPanelPicto& page = shown<CTouchPanelPicto>(kPictoPage);
    const std::wstring folder = kvzPath::getPath(kvzPath::Pictograms, L"");
    ASSERT_EQ(2, page.GetPageCount());
    // GetButtons() holds the current page only, so two of the three pictograms are found here and
    // the third is on the second page.
    ASSERT_EQ(2u, page.GetButtons().size());
    EXPECT_EQ(folder + L"liver.png", page.GetButtons()[0]->GetName().str());
    EXPECT_EQ(folder + L"kidney.png", page.GetButtons()[1]->GetName().str());
    for (const auto& b : page.GetButtons()) {
        EXPECT_TRUE(showsPicture(*b)) << b->GetName().str();
        EXPECT_TRUE(b->GetWindowText().empty());
    }
    EXPECT_EQ((std::vector<SentAction>{{1, 253, 0}, {1, 253, 1}}), pressAll(page));

    // Showing again must replace the list rather than add to it: adding would give six paths and
    // three pages.
    page.Show(0, false, nullptr, true);
    page.Show(1, false, nullptr, true);
    EXPECT_EQ(2, page.GetPageCount()) << "shown twice";
    EXPECT_EQ(3u, page.GetPaths().size());
}

TEST_F(PictogramPagesTest, PictogramStyleFollowsWhereTheTouchScreenIs)
{
    const std::pair<EConsoleType, int> cases[] = {{eConsoleStelvo, 4}, {eConsoleQuarro, 6}};
    for (const auto& [type, iconLocation] : cases) {
        // The type is set before the page is built and shown, and each round builds a new page, so
        // no style is carried over from the previous type.
        utilsOrvena::SetConsoleType(type);
        CTouchPanelPicto& page = shown<CTouchPanelPicto>(kPictoPage);
        ASSERT_FALSE(page.GetButtons().empty());
        EXPECT_EQ(iconLocation, int(page.GetButtons()[0]->GetButtonStyle()->iconLocation)) << int(type);
    }
}

TEST_F(PictogramPagesTest, NoPictogramsWithoutModeVariables)
{
    // The variables are missing from the start here, so there is no list to read, and the page
    // counts 0 pages rather than one empty page.
    params.modeVariables = nullptr;
    applyParams();
    CTouchPanelPicto& page = shown<CTouchPanelPicto>(kPictoPage);
    EXPECT_TRUE(page.GetButtons().empty());
    EXPECT_EQ(0, page.GetPageCount());
}

} // namespace
