/*
 * Checks the table of clinical applications: lookup by number, name, short name or preset, the
 * flags of a row, and which rows are available for a system type. The table is read once per
 * process and its availability is changed through static calls, so it outlives a single
 * CApplication and a test that depends on the system type sets it first. Numbers, texts and
 * presets that lead nowhere all end in noClinicalApp. The case of a missing file needs a fresh
 * process.
 */
#include "PresetFolders.h"

#include "Presets/CApplication.h"
#include "Presets/CPreset.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class ApplicationTableTest : public ::testing::Test {
protected:
    PresetFolders folders;
};

TEST_F(ApplicationTableTest, NumbersOutsideTheRangeHoldNone)
{
    // The values lie below and above the usable numbers and include a negative one. Each is turned
    // into noClinicalApp at construction, so the getters have no row to read and answer empty.
    for (int number : {0, 43, 44, 50, -1}) {
        const CApplication app(static_cast<clinicalApps>(number));
        EXPECT_EQ(app.getId(), noClinicalApp) << number;
        EXPECT_FALSE(app.isValid()) << number;
        EXPECT_STREQ(app.getName(), L"") << number;
        EXPECT_EQ(app.isAvailable(), 0u) << number;
    }
}

TEST_F(ApplicationTableTest, RowsComeFromTheFile)
{
    const CApplication abdomen(firstClinicalApp);
    EXPECT_TRUE(abdomen.isValid());
    EXPECT_STREQ(abdomen.getName(), L"Abdomen");
    EXPECT_STREQ(abdomen.getShortname(), L"ABD");
    EXPECT_TRUE(abdomen.isStandard());
    EXPECT_FALSE(abdomen.isCardiac());
    EXPECT_EQ(abdomen.getBitmapPath().str(), folders.path("Icons/applications/abd.bmp"));
    // A number without a row answers empty, and its bitmap path is the folder.
    const CApplication unknown(static_cast<clinicalApps>(20));
    EXPECT_STREQ(unknown.getName(), L"");
    EXPECT_EQ(unknown.getBitmapPath().str(), folders.path("Icons/applications/"));
}

TEST_F(ApplicationTableTest, RepeatedIdReplacesTheEarlierRow)
{
    // A later row with the same id replaces the earlier one as a whole; nothing is merged, so what
    // only the earlier row had is lost.
    const CApplication general(static_cast<clinicalApps>(3));
    EXPECT_STREQ(general.getName(), L"General");
    EXPECT_STREQ(general.getShortname(), L"GEN");
    EXPECT_TRUE(general.isCardiac());
    EXPECT_FALSE(general.isOb()) << "the earlier row's system types stay behind";
    // The replaced row's name must not find anything either.
    EXPECT_EQ(CApplication(CString(L"Old")).getId(), noClinicalApp);
}

TEST_F(ApplicationTableTest, ConstructionFromText)
{
    // The text is compared with both the name and the short name, and 43 is the id that stands for
    // no match.
    const struct {
        const wchar_t* text;
        int number;
    } cases[] = {
        {L"Abdomen", 1}, {L"ABD", 1},  // 4 is named "ABD" too: the lower number wins
        {L"GEN", 3},     {L"Vascular", 12}, {L"abdomen", 43}, // case matters
        {L"Fifty", 43},  {L"", 43},    {L"Nameless", 43}, // no id: skipped
    };
    for (const auto& c : cases)
        EXPECT_EQ(CApplication(CString(c.text)).getId(), c.number) << c.text;
}

TEST_F(ApplicationTableTest, SystemTypeDecidesAvailability)
{
    // Setting the system type works out the availability of the rows anew, from the types each row
    // lists.
    CApplication::setSystemType(appTypeCardiac);
    // 2 lists "Cardiac" once and the unknown "cardiac"; 3 lists it too.
    for (int number = firstClinicalApp; number <= lastClinicalApp; ++number) {
        const CApplication app(static_cast<clinicalApps>(number));
        // Comparing two truth values checks both directions: 2 and 3 must be available, and every
        // other number in the range must not be.
        EXPECT_EQ(app.isAvailable() != 0, number == 2 || number == 3) << number;
    }
    CApplication::setSystemType(appTypeStandard);
    EXPECT_TRUE(CApplication(static_cast<clinicalApps>(12)).isAvailable());
    // Overrides a single row, and the change is seen by objects made afterwards.
    CApplication::setAvailability(static_cast<clinicalApps>(12), false);
    EXPECT_FALSE(CApplication(static_cast<clinicalApps>(12)).isAvailable());
    CApplication::setAvailability(static_cast<clinicalApps>(50), true); // outside the numbers: untouched
    // Setting the type again, even to the same value, drops the override made for 12.
    CApplication::setSystemType(appTypeStandard);
    EXPECT_TRUE(CApplication(static_cast<clinicalApps>(12)).isAvailable());
    EXPECT_FALSE(CApplication(static_cast<clinicalApps>(5)).isAvailable());
}

TEST_F(ApplicationTableTest, ComparisonsAndPresets)
{
    const CApplication one(firstClinicalApp), three(static_cast<clinicalApps>(3));
    // The order is that of the numbers, here 1 and 3.
    EXPECT_TRUE(one < three && one <= three && three > one && three >= one && one != three);
    EXPECT_TRUE(one == CApplication(CString(L"ABD")));
    // The preset has to be written before a CPreset is made from its name. Its app value supplies
    // the number, so 3 is taken over while 50, outside the range, gives noClinicalApp.
    folders.factoryPreset("GEN-General", R"(probe="1" app="3" master="1" factory="1")");
    folders.factoryPreset("XX-Broken", R"(probe="1" app="50" master="1" factory="1")");
    EXPECT_EQ(CApplication(CPreset(CString(L"GEN-General"), CPreset::Any)).getId(), 3);
    EXPECT_EQ(CApplication(CPreset(CString(L"XX-Broken"), CPreset::Any)).getId(), noClinicalApp);
}

// The table is read once per process, so the missing file is looked at in a
// child process of its own.
TEST(ApplicationTableWithoutFileTest, NothingIsAvailable)
{
    // In this style the child starts the test program afresh, so it has not read the table yet. A
    // plain fork would inherit a table that an earlier test had already loaded, and the paths set
    // below would come too late.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failed expectations in the child would not reach the parent, so the results are gathered in
    // ok and handed over as the exit code.
    EXPECT_EXIT(
        {
            const std::wstring nowhere = L"/nonexistent/kvz-settings";
            kvzPath::setPath(kvzPath::Settings, nowhere);
            kvzPath::setPath(kvzPath::Icons, nowhere);
            bool ok = CApplication(CString(L"Cardiac")).getId() == noClinicalApp;
            for (int number = firstClinicalApp; number <= lastClinicalApp; ++number) {
                // Each row must answer empty without its file, and one wrong row is enough to
                // leave ok false for good.
                const CApplication app(static_cast<clinicalApps>(number));
                ok = ok && !app.isAvailable() && *app.getName() == L'\0' && !app.isStandard();
            }
            CApplication::setSystemType(appTypeStandard);
            ok = ok && !CApplication(firstClinicalApp).isAvailable();
            ok = ok && CApplication(firstClinicalApp).getBitmapPath().str() ==
                           nowhere + L"/applications/";
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
