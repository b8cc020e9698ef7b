/*
 * Checks the report sections for applications other than the obstetric one, in a simple layout
 * (mode 0), a detailed layout (mode 1) and the general list. OtherRig supplies its own measurement
 * and calculation tables, and a SectionReport generates the page and returns its lines as text in
 * page order. The tests compare those lines with complete lists, so a title too many, a missing
 * row or a changed order all show up. Editing the two tables can therefore change what several
 * tests expect.
 */
#include "SectionRig.h"

#include <gtest/gtest.h>

namespace {

// The package name Abdomen occurs in applications 3 and 6 so that a repeated title would be
// noticed, and only the first asks for a heading. Organs is shared by three tools, one of which
// holds nothing but a calculation. Colour has worksheet mode 5, and Unmeasured never receives a
// result.
constexpr const char* kOtherMeasurements = R"x(<measurements>
<application id="3" name="Abdomen">
<package name="Abdomen" worksheetMode="0" showHeading="1">
  <measurement id="ABD_KIDNEY" name="Kidney" type="21" commonTitle="Organs"><item id="KL" name="Kidney length" unit="mm"/></measurement>
  <measurement id="ABD_SPLEEN" name="Spleen" type="21" commonTitle="Organs"><item id="SL" name="Spleen length" unit="mm"/></measurement>
  <measurement id="ABD_AORTA" name="Aorta" type="21"><item id="AD" name="Diam" unit="mm"/>
    <item id="AW" name="Wall" unit="mm"/><item id="ABD_AORTA_CALC" name="Aorta calc" unit="mm" calc="1"/></measurement>
  <measurement id="ABD_ORGANS" name="Organ calcs" type="21" commonTitle="Organs">
    <item id="ABD_ORGAN_CALC" name="Organ calc" unit="mm" calc="1"/></measurement>
</package>
</application>
<application id="6" name="General">
<package name="Abdomen" worksheetMode="0">
  <measurement id="SP_THYROID" name="Thyroid" type="21"><item id="T" name="Thyroid" unit="mm"/>
    <item id="SP_CALC" name="Thyroid calc" unit="mm" calc="1"/></measurement>
</package>
<package name="Bare" worksheetMode="1">
  <measurement id="SP_BARE" name="Bare" type="21"><item id="B" name="Bare" unit="mm"/></measurement>
</package>
<package name="Colour" worksheetMode="5">
  <measurement id="SP_COLOUR" name="Colour" type="21"><item id="C" name="Colour" unit="mm"/></measurement>
</package>
</application>
<application id="4" name="Vascular">
<package name="Unmeasured">
  <measurement id="UNM" name="Unmeasured" type="21"><item id="UNM_CALC" name="Unmeasured calc" unit="mm" calc="1"/></measurement>
</package>
</application>
</measurements>)x";

// The ids match the items marked calc="1" above. Each formula is a constant, so a calculation
// solves without any measurement and is absent from a page only if its package was left out.
constexpr const char* kOtherCalculations = R"x(<calculations>
  <calc id="ABD_AORTA_CALC" name="Aorta calc" unit="mm"><formula>3</formula></calc>
  <calc id="ABD_ORGAN_CALC" name="Organ calc" unit="mm"><formula>4</formula></calc>
  <calc id="SP_CALC" name="Thyroid calc" unit="mm"><formula>5</formula></calc>
  <calc id="UNM_CALC" name="Unmeasured calc" unit="mm"><formula>6</formula></calc>
</calculations>)x";

// Members are built before the constructor's body runs, so the section already exists when the
// application is selected. Both use application 3.
struct OtherRig : MeasurementControlRig {
    OtherRig() : MeasurementControlRig(kOtherMeasurements, kOtherCalculations) { collection.m_packages.SetApp(3); }
    SectionReport section{*this, 3};
};

using Texts = std::vector<std::wstring>;

} // namespace

// The thyroid is added first but expected after the kidney, which shows that the order follows the
// applications and not the time of adding. Aorta calc appears although no aorta was measured: one
// result in the package is enough.
TEST(OtherSections, TheSimpleLayoutTitlesAPackageOnceAndListsItsApplicationsInOrder)
{
    OtherRig r;
    r.addItem(L"Abdomen", L"SP_THYROID", L"T", 20);
    r.addItem(L"Abdomen", L"ABD_KIDNEY", L"KL", 100);
    r.section.generate(3, 0);
    // Application 3's row and calculations, then application 6's; the
    // calculation of the application without results is not filed.
    EXPECT_EQ(r.section.lines(), (Texts{L"Abdomen", L"Kidney length", L"Aorta calc", L"Organ calc", L"Thyroid",
                                        L"Thyroid calc"}));
    for (const MmtCtrlInfo* row : r.probe.cardiacCalcRows())
        EXPECT_NE(row->m_id, L"UNM_CALC");
    EXPECT_EQ(r.probe.cardiacCalcRows().size(), 3u);
}

// Organ calc is expected before Aorta calc, although the table declares the aorta first, because a
// group is completed before the remaining tools follow.
TEST(OtherSections, TheDetailedLayoutPlacesGroupsOnceAndTitlesOnlyPackagesThatAskForIt)
{
    OtherRig r;
    r.addItem(L"Abdomen", L"ABD_KIDNEY", L"KL", 100);
    r.addItem(L"Abdomen", L"ABD_SPLEEN", L"SL", 90);
    r.addItem(L"Bare", L"SP_BARE", L"B", 7);
    r.section.generate(3, 1);
    // The common title once, by the first row met, with its calculation;
    // the package's own title because it asks; Bare has none.
    EXPECT_EQ(r.section.lines(),
              (Texts{L"Measurements", L"Value", L"m1", L"m2", L"m3", L"m4", L"m5", L"m6", L"Meth.", L"Abdomen",
                     L"Organs", L"Kidney length", L"Spleen length", L"Organ calc", L"Aorta calc", L"Bare"}));
    // "Bare" does occur among the lines, but as the name of the row; this makes sure that it is
    // not a title as well.
    EXPECT_TRUE(r.section.titled(L"Bare").empty());
    EXPECT_EQ(r.section.titled(L"Organs").size(), 1u);
}

TEST(OtherSections, NothingWithoutResultsOfTheSixModes)
{
    for (bool colourOnly : {false, true}) {
        OtherRig r;
        if (colourOnly)
            r.addItem(L"Colour", L"SP_COLOUR", L"C", 1);
        // Both layouts run on the same rig and are compared with this one count, so neither may
        // leave a control behind, not even a heading. The second pass has a result, but only in
        // the package with mode 5.
        const int before = r.section.page->GetControlCount();
        for (int mode : {0, 1}) {
            r.section.generate(3, mode);
            EXPECT_EQ(r.section.page->GetControlCount(), before) << colourOnly << mode;
        }
    }
}

TEST(OtherSections, TheGeneralListRepeatsTheToolTitleOnANewPage)
{
    OtherRig r;
    // The control at 370 uses up enough of the page that the break falls between the aorta's two
    // rows, after Diam. Another position would move the break and change both expected lists.
    r.section.tagged(L"[low]", 370);
    r.addItem(L"Abdomen", L"ABD_KIDNEY", L"KL", 100);
    r.addItem(L"Abdomen", L"ABD_AORTA", L"AD", 20);
    r.addItem(L"Abdomen", L"ABD_AORTA", L"AW", 2);
    // GenerateGeneral takes no report, so the control has to be pointed at the section's report
    // beforehand.
    r.probe.report() = &r.section.report;
    r.control.GenerateGeneral();
    ASSERT_EQ(r.section.report.GetPageCount(1), 2);
    // The added page stands in front of the original one, hence index 0.
    CReportPageWnd* added = r.section.report.GetPage(0);
    ASSERT_NE(added, r.section.page);
    EXPECT_EQ(r.section.lines(r.section.page),
              (Texts{L"Measurements", L"Value", L"m1", L"m2", L"m3", L"m4", L"m5", L"m6", L"Meth.", L"Kidney",
                     L"Kidney length", L"Aorta", L"Diam"}));
    // The next row begins a page: headings, the title again, the row.
    const Texts next = r.section.lines(added);
    // Needed before stepping back two places from the end, which is undefined on a shorter list.
    // Only the last two lines are compared, so the repeated headings before them are not checked.
    ASSERT_GE(next.size(), 2u);
    EXPECT_EQ(Texts(next.end() - 2, next.end()), (Texts{L"Aorta", L"Wall"}));
}
