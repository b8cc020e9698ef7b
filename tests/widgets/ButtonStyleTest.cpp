/*
 * Checks a button style from both ends: its XML element and the face it paints. The XML tests send
 * styles through Store and Load, where a base style supplies what an element leaves out, and
 * compare the fields or the text. The drawing tests paint a face over an opaque blue picture and
 * read single pixels, with a tolerance where gradients or smoothed edges are involved. Styles are
 * local to each test; the layout direction is shared by the process and has to be put back.
 */
#include "StyleXml.h"
#include "platformgui/QtTestApp.h"

#include "commonui/utilsOrvena.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "widgets/tButtonStyle.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// With a base only the differences are written; with a null base the whole style is. The check is
// an EXPECT because an ASSERT cannot be used in a function that returns a value.
std::wstring stored(const tButtonStyle& style, const tButtonStyle* base = nullptr)
{
    EmptyElement element;
    kvzXMLNode node = element.node();
    EXPECT_TRUE(style.Store(node, base));
    return element.text();
}

// Loads over a copy of start, which plays the part of the base style from which the element
// derives.
tButtonStyle loaded(const std::string& text, const tButtonStyle& start = tButtonStyle())
{
    StyleXml xml(text);
    tButtonStyle style = start;
    EXPECT_TRUE(style.Load(xml.root()));
    return style;
}

// Two styles are alike when each stores the same element on its own.
void expectSame(const tButtonStyle& a, const tButtonStyle& b)
{
    EXPECT_EQ(stored(a), stored(b));
    // The fields are compared directly as well, so that a difference the element's text does not
    // show is still found.
    for (std::size_t s = 0; s < 5; ++s)
        EXPECT_EQ(a.states[s], b.states[s]) << s;
    EXPECT_EQ(a.multiStop, b.multiStop);
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.linear, b.linear);
}

bool contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

} // namespace

TEST(ButtonStyleElement, IdAndNameAloneGiveTheResetStyle)
{
    const tButtonStyle style = loaded(R"(<style id="7" name="Big"/>)");
    tButtonStyle expected;
    expected.id = 7;
    expected.name = L"Big";
    expectSame(style, expected);
    // Exactly the double 0.18 here, unlike the value that loading a shape element gives.
    EXPECT_EQ(style.borderRatio, 0.18);
    EXPECT_EQ(style.states[4], ColorState(0xc8a48080u, 0xc8404040u, 0xc8c0c0c0u, 0xc8020202u, 2.0f, 1.0f));
    // The derived style never keeps its base's number, name or base name.
    tButtonStyle base;
    base.id = 3;
    base.basename = L"Root";
    const tButtonStyle plain = loaded(R"(<style/>)", base);
    EXPECT_EQ(plain.id, -1);
    EXPECT_EQ(plain.basename, L"");
}

// Shows the rule for partial elements: an element that is present replaces its fields, using
// defaults for missing attributes, while an absent element leaves the base's values alone.
TEST(ButtonStyleElement, ElementsOverlayTheirFieldsWithDefaults)
{
    tButtonStyle base;
    base.shape = 3;
    base.radius = 4;
    base.borderRatio = 0.3;
    base.linear.gamma = 1;
    base.linear.scale = 0.5f;
    base.font.name = L"Arial";

    const tButtonStyle shape = loaded(R"(<style id="1"><shape/></style>)", base);
    EXPECT_EQ(shape.shape, 0);
    EXPECT_EQ(shape.radius, 10.0);
    // This is 0.18 rounded to float and widened to double again, so it does not equal the reset
    // style's 0.18.
    EXPECT_EQ(shape.borderRatio, 0.18000000715255737);
    // Against a reset base the border ratio differs, so the shape is stored.
    const tButtonStyle reset;
    EXPECT_TRUE(contains(stored(shape, &reset), L"<shape "));

    // The base's Arial is not inherited, because the font element is there and lacks a name.
    EXPECT_EQ(loaded(R"(<style><font size="12"/></style>)", base).font.name, L"");

    const tButtonStyle colour = loaded(R"(<style><color><background r="300"/></color></style>)");
    // The 300 is cut to its low byte: 0x12C becomes 0x2C. The missing alpha reads as 0xC8, missing
    // green and blue as 0.
    EXPECT_EQ(colour.background, 0xC82C0000u);

    const tButtonStyle linear = loaded(R"(<style><color><brush id="1" focus="0.25"/></color></style>)", base);
    // Gamma keeps the base's 1, whereas the missing scale goes to its default of 1.0 and not to
    // the base's 0.5.
    EXPECT_EQ(linear.linear.gamma, 1);
    EXPECT_EQ(linear.linear.scale, 1.0f);
    EXPECT_EQ(linear.linear.focus, 0.25f);
    EXPECT_EQ(linear.linear.angle, 90.0f);

    const tButtonStyle other = loaded(R"(<style><color><brush id="9"/><enabled><border r="1" g="2" b="3" a="4"/></enabled></color></style>)");
    // An id that matches none of the brushes used in these tests is kept as it is.
    EXPECT_EQ(other.brushId, 9);
    // The attributes are ordered alpha, red, green, blue in the value: 4, 1, 2, 3.
    EXPECT_EQ(other.states[0].border, 0x04010203u);
    EXPECT_EQ(other.states[0].facePrimary, tButtonStyle().states[0].facePrimary);
}

TEST(ButtonStyleElement, StoresOnlyWhatDiffersFromTheBase)
{
    tButtonStyle base;
    base.id = 0;
    base.name = L"Base";
    tButtonStyle same = base;
    same.id = 4;
    same.name = L"Copy";
    same.basename = L"Base";
    // Number, name and base name describe the style itself and are written even though its look
    // equals the base's.
    const std::wstring bare = stored(same, &base);
    EXPECT_TRUE(contains(bare, L"id=\"4\""));
    EXPECT_TRUE(contains(bare, L"basename=\"Base\""));
    for (const wchar_t* element : {L"<shape", L"<font", L"<icon", L"<color"})
        EXPECT_FALSE(contains(bare, element)) << element;

    tButtonStyle disabled = same;
    // A single changed colour brings out the element of its state and no other: index 1 is the
    // disabled state.
    disabled.states[1].facePrimary = 0xFF123456u;
    const std::wstring text = stored(disabled, &base);
    EXPECT_TRUE(contains(text, L"<disabled>"));
    for (const wchar_t* element : {L"<enabled", L"<clicked", L"<pressed", L"<background", L"<brush"})
        EXPECT_FALSE(contains(text, element)) << element;

    const std::wstring whole = stored(same);
    for (const wchar_t* element : {L"<shape", L"<font", L"<icon", L"<enabled", L"<pressed", L"<background",
                                   L"<brush ", L" id=\"1\" rotate=\"90\""})
        EXPECT_TRUE(contains(whole, element)) << element;
}

TEST(ButtonStyleElement, MultiStopListsKeepOnlyWholeStops)
{
    const tButtonStyle style = loaded(R"(<style><color><brush id="2" rotate="45" position="0,-1,1")"
                                      R"( enabled="255 1 2 3,255 9 9 9,255 4 5 6" disabled="1 1 1 1,2 2 2 2,3 3 3 3")"
                                      R"( clicked="1 1 1 1,2 2 2 2,3 3 3 3" pressed="1 1 1 1,2 2 2 2,3 3 3 3"/></color></style>)");
    // Three positions are given, but -1 is not valid, so that stop goes and takes the second
    // colour of each list with it. The third colours then belong to the second stop.
    ASSERT_EQ(style.multiStop.stops.size(), 2u);
    EXPECT_EQ(style.multiStop.angle, 45.0f);
    // A colour in a list is written as alpha, red, green, blue: 255 1 2 3 gives 0xFF010203.
    EXPECT_EQ(style.multiStop.stops[0].colors[0], 0xFF010203u);
    EXPECT_EQ(style.multiStop.stops[1].position, 1.0f);
    EXPECT_EQ(style.multiStop.stops[1].colors[0], 0xFF040506u);
    EXPECT_EQ(style.multiStop.stops[1].colors[3], 0x03030303u);
    // There are lists for four states only, so the fifth colour stays 0.
    EXPECT_EQ(style.multiStop.stops[1].colors[4], 0u);

    // A stop that some state list has no whole colour for is left out.
    const tButtonStyle partial = loaded(R"(<style><color><brush id="2" position="0,0.5,1")"
                                        R"( enabled="1 1 1 1,2 2 2 2,3 3 3 3" disabled="1 1 1 1,2 2,3 3 3 3")"
                                        R"( clicked="1 1 1 1,2 2 2 2,3 3 3 3" pressed="1 1 1 1,2 2 2 2"/></color></style>)");
    // The second stop fails on "2 2" in the disabled list, which has two numbers instead of four.
    // The third fails because the pressed list ends after two colours.
    ASSERT_EQ(partial.multiStop.stops.size(), 1u);
    EXPECT_EQ(partial.multiStop.stops[0].position, 0.0f);
    const tButtonStyle missing = loaded(R"(<style><color><brush id="2" position="0,1" enabled="1 1 1 1,2 2 2 2"/></color></style>)");
    // The lists of three states are missing entirely, so no stop is whole.
    EXPECT_TRUE(missing.multiStop.stops.empty());
}

TEST(ButtonStyleElement, TwentyStopsComeBackWhole)
{
    tButtonStyle style;
    style.brushId = 2;
    // A reset style already has stops, which would be added to the twenty.
    style.multiStop.stops.clear();
    for (int i = 0; i < 20; ++i) {
        RibbonItem stop;
        stop.position = static_cast<float>(i) / 20.0f;
        // Red carries the number of the stop and green that of the state, so colours exchanged
        // between stops or states would be noticed.
        for (std::size_t s = 0; s < 4; ++s)
            stop.colors[s] = 0xC8000000u | static_cast<std::uint32_t>(200 + i) << 16 |
                             static_cast<std::uint32_t>(100 + s) << 8 | 255u;
        style.multiStop.stops.push_back(stop);
    }
    StyleXml xml("<Styles/>");
    kvzXMLNode element = xml.root().createElement(L"style", nullptr);
    ASSERT_TRUE(style.Store(element, nullptr));
    // A colour such as 200 200 100 255 takes 15 characters, so twenty with separators come to
    // about 319. This makes sure that the list really is long before the comparison below shows
    // that none of it was cut off.
    EXPECT_GT(element.getChildByName(L"color", false).getChildByName(L"brush", false).getAttribute(L"enabled", L"").size(),
              200u);
    tButtonStyle back;
    ASSERT_TRUE(back.Load(element));
    ASSERT_EQ(back.multiStop.stops.size(), 20u);
    EXPECT_EQ(back.multiStop, style.multiStop);
}

TEST(ButtonStyleElement, StoredStylesLoadBackEqualAndAreWellFormed)
{
    // Between them the four styles use brushes 1, 0, 3 and 2, the first by keeping the reset
    // value.
    std::vector<tButtonStyle> styles(4);
    styles[1].brushId = 0;
    styles[1].solid.fill = 0;
    styles[1].shape = 6;
    styles[1].font.bold = false;
    styles[2].brushId = 3;
    styles[2].path.centerx = 0.25f;
    styles[2].path.focusy = 0.75f;
    // The ampersand and the angle brackets have to be escaped on storing, or the file would not be
    // well formed.
    styles[2].name = L"Path & <fill>";
    styles[3].brushId = 2;
    styles[3].iconLocation = 4;
    styles[3].states[3].facePrimary = 0x80112233u;
    ScratchFolder folder;
    kvzXMLFile file;
    ASSERT_TRUE(file.newDocument(L"Styles", false));
    for (std::size_t i = 0; i < styles.size(); ++i) {
        styles[i].id = static_cast<int>(i);
        kvzXMLNode element = file.getRootElement().createElement(L"style", nullptr);
        ASSERT_TRUE(styles[i].Store(element, nullptr));
    }
    const std::wstring path = folder.file("ButtonStyles.xml");
    ASSERT_TRUE(file.save(path.c_str()));
    // Needs the xmllint program on the search path. QProcess::execute returns a negative number if
    // it cannot be started, so its absence fails the test too.
    EXPECT_EQ(QProcess::execute("xmllint", {"--noout", QString::fromStdWString(path)}), 0);

    kvzXMLFile back;
    ASSERT_TRUE(back.open(path, false));
    std::size_t i = 0;
    for (kvzXMLNode element = back.getRootElement().getFirstChild(); element.isValid(); ++element, ++i) {
        tButtonStyle style;
        ASSERT_TRUE(style.Load(element));
        // Guards the index in the next line if the file holds more elements than were written; the
        // check after the loop finds too few.
        ASSERT_LT(i, styles.size());
        expectSame(style, styles[i]);
    }
    EXPECT_EQ(i, styles.size());
}

TEST(ButtonStyleElement, InvalidNodeChangesNothing)
{
    tButtonStyle style;
    style.id = 5;
    // A default node refers to no element. Both directions report failure, and the style keeps its
    // number.
    EXPECT_FALSE(style.Load(kvzXMLNode()));
    kvzXMLNode none;
    EXPECT_FALSE(style.Store(none, nullptr));
    EXPECT_EQ(style.id, 5);
}

TEST(ButtonStyleElement, SetAlphaLeavesBackgroundAndFifthState)
{
    tButtonStyle style;
    const tButtonStyle reset;
    style.SetAlpha(255);
    EXPECT_EQ(style.background, reset.background);
    EXPECT_EQ(style.states[4], reset.states[4]);
    for (std::size_t s = 0; s < 4; ++s) {
        // Setting the alpha bits by OR equals replacing the alpha only because it is 255. With a
        // smaller value the old bits would have to be cleared first.
        EXPECT_EQ(style.states[s].border, reset.states[s].border | 0xFF000000u);
        EXPECT_EQ(style.states[s].text, reset.states[s].text | 0xFF000000u);
        EXPECT_EQ(style.multiStop.stops[0].colors[s] >> 24, 0xFFu);
    }
    EXPECT_EQ(style.multiStop.stops[0].colors[4], 0u);
}

namespace {

constexpr Gdiplus::ARGB kTestBackground = 0xFF0000FFu;
// The height is the shorter side, so the border band in the tests below is 60 x 0.18 = 10.8 pixels
// wide.
constexpr int kFaceWidth = 120;
constexpr int kFaceHeight = 60;

// A face drawn over an opaque blue picture of the rectangle's size.
struct FaceProbe {
    Gdiplus::Bitmap picture;

    FaceProbe(const tButtonStyle& style, int state = 0, int width = kFaceWidth, int height = kFaceHeight)
        : picture(width, height)
    {
        qtTestApp();
        picture.image().fill(kTestBackground);
        Gdiplus::Graphics graphics(&picture);
        // Smoothing blends pixels along the outline with the background, which is why points close
        // to an edge are compared with a tolerance.
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        style.DrawFace(graphics, Gdiplus::Rect{0, 0, width, height}, state);
    }
    Gdiplus::ARGB at(int x, int y) const
    {
        Gdiplus::Color c;
        picture.GetPixel(x, y, &c);
        return c.GetValue();
    }
};

// colour laid over the test background by its alpha.
Gdiplus::ARGB over(Gdiplus::ARGB colour, Gdiplus::ARGB below = kTestBackground)
{
    const int a = static_cast<int>(colour >> 24);
    Gdiplus::ARGB result = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const int top = static_cast<int>(colour >> shift & 0xFF);
        const int bottom = static_cast<int>(below >> shift & 0xFF);
        // Adding 127 before the division rounds to the nearest value. The blue of the background,
        // 255, under a colour with alpha 200 and no blue gives (255 x 55 + 127) / 255 = 55.
        result |= static_cast<Gdiplus::ARGB>((top * a + bottom * (255 - a) + 127) / 255) << shift;
    }
    return result;
}

::testing::AssertionResult near(Gdiplus::ARGB actual, Gdiplus::ARGB expected, int tolerance = 3)
{
    // Compares channel by channel, alpha included. The channels are int, since the difference of
    // two unsigned values could wrap round instead of being negative.
    for (int shift : {24, 16, 8, 0}) {
        const int a = static_cast<int>(actual >> shift & 0xFF);
        const int e = static_cast<int>(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Gives opaque red for state 0. Without a border ratio there is no band, so the face reaches the
// edges of the rectangle and the shape alone decides which pixels are painted.
tButtonStyle solidStyle(int shape, double borderRatio = 0.0)
{
    tButtonStyle style;
    style.brushId = 0;
    style.shape = shape;
    style.borderRatio = borderRatio;
    style.states[0].facePrimary = 0xFFFF0000u;
    return style;
}

} // namespace

TEST(ButtonFace, SolidFaceAndBorderBand)
{
    tButtonStyle style = solidStyle(0, 0.18);
    const FaceProbe banded(style);
    EXPECT_EQ(banded.at(60, 30), 0xFFFF0000u);
    // The band lies outside the face: 60 x 0.18 wide.
    EXPECT_FALSE(near(banded.at(2, 30), 0xFFFF0000u, 10));
    // Row 9 still lies in the band of 10.8 pixels, row 12 is past it.
    EXPECT_FALSE(near(banded.at(60, 9), 0xFFFF0000u, 10));
    EXPECT_TRUE(near(banded.at(60, 12), 0xFFFF0000u));

    // A translucent face shows what lies beneath it.
    style = tButtonStyle();
    style.brushId = 0;

    style.borderRatio = 0;
    const FaceProbe plain(style);
    // The reset colour is translucent, so the expected value is its mixture with the blue beneath.
    EXPECT_TRUE(near(plain.at(1, 30), over(style.states[0].facePrimary)));
    EXPECT_TRUE(near(plain.at(60, 1), over(style.states[0].facePrimary)));
    // The corner outside the rounded outline stays untouched.
    EXPECT_EQ(plain.at(0, 0), kTestBackground);

    // With fill at 0 the solid brush paints no face at all, and without a band the background
    // stays visible.
    style.solid.fill = 0;
    EXPECT_EQ(FaceProbe(style).at(60, 30), kTestBackground);
}

TEST(ButtonFace, PathBandShadesFromBackgroundToBorder)
{
    tButtonStyle style;
    style.states[0].border = 0xFFFFFFFFu;
    style.background = 0xFF000000u;
    const FaceProbe probe(style);
    // Black and white mix to greys with equal channels, so reading green alone is enough.
    const auto grey = [](Gdiplus::ARGB c) { return static_cast<int>(c >> 8 & 0xFF); };
    // Band width b = 60 x 0.18 = 10.8: dark at the outer edge, bright at the face.
    EXPECT_LT(grey(probe.at(60, 0)), grey(probe.at(60, 5)));
    // Rows 0, 5 and 10 all lie within the band, so the rising brightness belongs to the band and
    // not to the face.
    EXPECT_LT(grey(probe.at(60, 5)), grey(probe.at(60, 10)));
    EXPECT_GT(grey(probe.at(60, 10)), 200);
}

TEST(ButtonFace, LinearFaceRunsFromPrimaryAtTheTopToSecondaryAtTheBottom)
{
    tButtonStyle style;
    style.borderRatio = 0;
    style.states[0].facePrimary = 0xFFFF0000u;
    style.states[0].faceSeconday = 0xFF00FF00u;
    // With focus 1 the blend reaches the secondary colour at the far end, so it is a plain run
    // from top to bottom. Halfway down, red and green are both near 0x80.
    style.linear.focus = 1;
    style.linear.scale = 1;
    const FaceProbe probe(style);
    EXPECT_TRUE(near(probe.at(60, 0), 0xFFFF0000u, 8));
    EXPECT_TRUE(near(probe.at(60, 59), 0xFF00FF00u, 8));
    EXPECT_TRUE(near(probe.at(60, 30), 0xFF808000u, 8));

    // The reset blend (a triangle peaking at the start) runs the other way.
    style.linear.Reset();
    const FaceProbe reset(style);
    EXPECT_TRUE(near(reset.at(60, 0), 0xFF00FF00u, 8));
    EXPECT_TRUE(near(reset.at(60, 59), 0xFFFF0000u, 8));
}

TEST(ButtonFace, PathFaceHasTheSecondaryColourAtItsCentre)
{
    tButtonStyle style;
    style.brushId = 3;
    style.borderRatio = 0;
    style.states[0].facePrimary = 0xFFFF0000u;
    style.states[0].faceSeconday = 0xFF00FF00u;
    const FaceProbe probe(style);
    EXPECT_TRUE(near(probe.at(60, 30), 0xFF00FF00u, 8));
    // Row 1 is already about a twentieth of the way from the edge to the centre and close to a
    // smoothed edge, hence the wide tolerance.
    EXPECT_TRUE(near(probe.at(60, 1), 0xFFFF0000u, 40));
}

TEST(ButtonFace, MultiStopFaceFollowsTheStopsOfTheState)
{
    tButtonStyle style;
    style.brushId = 2;
    style.borderRatio = 0;
    style.multiStop.stops.clear();
    for (const auto& [position, colour] : {std::pair{0.0f, 0xFF0000FFu}, std::pair{1.0f, 0xFFFFFF00u}}) {
        RibbonItem stop;
        stop.position = position;
        // Only slot 1 carries the gradient. The others are black, so using the stops of a wrong
        // state would show at once.
        stop.colors = {0xFF000000u, colour, 0xFF000000u, 0xFF000000u, 0u};
        style.multiStop.stops.push_back(stop);
    }
    const FaceProbe disabled(style, 1);
    EXPECT_TRUE(near(disabled.at(60, 0), 0xFF0000FFu, 8));
    EXPECT_TRUE(near(disabled.at(60, 59), 0xFFFFFF00u, 8));

    // Without stops: secondary, primary at 0.35, secondary, each with the
    // state's luminance scaled; black stays black, grey gets brighter.
    style.multiStop.stops.clear();
    style.states[2].facePrimary = 0xFF000000u;
    style.states[2].faceSeconday = 0xFF404040u;
    style.states[2].luminance = 2.0f;
    const FaceProbe scaled(style, 2);
    // Row 21 is 0.35 x 60, where the primary colour has its place. At the bottom, the secondary
    // 0x40 scaled by 2.0 gives 0x80.
    EXPECT_TRUE(near(scaled.at(60, 21), 0xFF000000u, 8));
    EXPECT_TRUE(near(scaled.at(60, 59), 0xFF808080u, 8));
}

TEST(ButtonFace, CornerIsClampedToTheSmallerSide)
{
    tButtonStyle clamped = solidStyle(0);
    clamped.radius = 10;
    tButtonStyle eight = clamped;
    eight.radius = 8;
    tButtonStyle six = clamped;
    six.radius = 6;
    // The height of 8 is the limit: radius 10 must paint the same picture as radius 8. Radius 6
    // has to differ, which shows that the corner is visible at this size and that equality is no
    // accident.
    const FaceProbe a(clamped, 0, 40, 8);
    const FaceProbe b(eight, 0, 40, 8);
    const FaceProbe c(six, 0, 40, 8);
    EXPECT_EQ(a.picture.image(), b.picture.image());
    EXPECT_NE(a.picture.image(), c.picture.image());
}

TEST(ButtonFace, ShapesByInsideAndOutsidePoints)
{
    // Each shape is described by a few points that must be painted and a few that must be left
    // alone. layoutLeft matters for shape 7, which is tested in both directions with mirrored
    // points.
    struct Case {
        int shape;
        bool layoutLeft;
        std::vector<std::pair<int, int>> inside;
        std::vector<std::pair<int, int>> outside;
    };
    // The points suit a face of 120 x 60. Shape 6, for example, stays round the middle: its points
    // fit a circle of radius 30 about (60, 30), from which (35, 5) is some 35 pixels away.
    const std::vector<Case> cases = {
        {0, false, {{1, 30}, {60, 1}}, {{0, 0}, {119, 59}}},
        {1, false, {{110, 30}, {60, 30}}, {{5, 5}, {5, 55}}},
        {2, false, {{10, 30}, {60, 30}}, {{115, 5}, {115, 55}}},
        {3, false, {{60, 50}, {60, 10}}, {{5, 5}, {115, 5}}},
        {4, false, {{60, 10}, {60, 50}}, {{5, 55}, {115, 55}}},
        {5, false, {{60, 30}, {10, 30}, {60, 3}}, {{3, 3}, {117, 3}, {3, 57}, {117, 57}}},
        {6, false, {{60, 30}, {40, 30}, {60, 2}}, {{25, 30}, {95, 30}, {35, 5}}},
        {7, true, {{5, 30}, {115, 5}}, {{5, 5}, {5, 55}}},
        {7, false, {{115, 30}, {5, 5}}, {{115, 5}, {115, 55}}},
    };
    for (const Case& c : cases) {
        // Set before drawing, because the face reads this shared setting when it is painted.
        utilsOrvena::SetLayoutLeft(c.layoutLeft);
        const FaceProbe probe(solidStyle(c.shape));
        // Inside points may lie one pixel from a smoothed edge and get a tolerance of 40. Outside
        // points must be exactly the background, so even faint smoothing there is an error.
        for (const auto& [x, y] : c.inside)
            EXPECT_TRUE(near(probe.at(x, y), 0xFFFF0000u, 40)) << "shape " << c.shape << " at " << x << "," << y;
        for (const auto& [x, y] : c.outside)
            EXPECT_EQ(probe.at(x, y), kTestBackground) << "shape " << c.shape << " at " << x << "," << y;
    }
    // Reached even after failures, since the loop uses EXPECT rather than ASSERT. Otherwise the
    // direction of the last case could leak into other tests.
    utilsOrvena::SetLayoutLeft(false);
}
