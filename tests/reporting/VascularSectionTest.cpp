#include "SectionRig.h"

#include "platform/gui/CButton.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kVascularMeasurements = R"x(<measurements>
<application id="4" name="Vascular"><package name="Carotid">
  <measurement id="RT_ICA_VELOCITY" name="Rt ICA" type="21"><item id="PSV" name="PSV" unit="cm/s"/>
    <item id="EDV" name="EDV" unit="cm/s"/></measurement>
  <measurement id="RT_ICA_DIST_VELOCITY" name="Rt ICA Dist" type="21"><item id="PSV" name="PSV" unit="cm/s"/></measurement>
  <measurement id="RT_CCA_VELOCITY" name="Rt CCA" type="21"><item id="PSV" name="PSV" unit="cm/s"/>
    <item id="EDV" name="EDV" unit="cm/s"/></measurement>
  <measurement id="LT_ICA_VELOCITY" name="Lt ICA" type="21"><item id="PSV" name="PSV" unit="cm/s"/></measurement>
  <measurement id="RT_ICA_DIAM" name="Rt ICA Diam" type="21"><item id="D" name="D" unit="mm"/></measurement>
  <measurement id="GRAFT" name="Lt Rt graft" type="21"><item id="G" name="G" unit="mm"/></measurement>
  <measurement id="VEIN" name="RtVein" type="21"><item id="V" name="V" unit="mm"/></measurement>
  <measurement id="VASC_RATIOS" name="Ratios" type="21"><item id="VASC_RI" name="RI" unit="ratio" calc="1"/></measurement>
</package></application>
</measurements>)x";

constexpr const char* kVascularCalculations = R"x(<calculations>
  <calc id="VASC_RI" name="RI" unit="ratio"><formula>0.7</formula></calc>
</calculations>)x";

struct VascularRig : MeasurementControlRig {
    VascularRig() : MeasurementControlRig(kVascularMeasurements, kVascularCalculations)
    {
        collection.m_packages.SetApp(4);
    }
    CMeasurementValue& add(const wchar_t* tool, const wchar_t* item, double value)
    {
        return addItem(L"Carotid", tool, item, value);
    }
    SectionReport section{*this, 4};
};

using Texts = std::vector<std::wstring>;

} // namespace

TEST(VascularSection, GroupsGoRightThenLeftThenOtherWithRadiosForVelocities)
{
    VascularRig r;
    r.add(L"VEIN", L"V", 4);
    r.add(L"GRAFT", L"G", 5);
    r.add(L"LT_ICA_VELOCITY", L"PSV", 90);
    r.add(L"RT_ICA_DIAM", L"D", 6);
    r.add(L"RT_ICA_VELOCITY", L"PSV", 120);
    r.section.generate(4, 1);

    // "Lt " makes a left group even beside "Rt "; "Rt" without its blank
    // none; the calculations follow.
    EXPECT_EQ(r.section.lines(),
              (Texts{L"Measurements", L"Value", L"m1", L"m2", L"m3", L"m4", L"m5", L"m6", L"Meth.",
                     L"Carotid - Rt ICA Diam", L"D", L"Carotid - Rt ICA", L"PSV", L"Carotid - Lt Rt graft", L"G",
                     L"Carotid - Lt ICA", L"PSV", L"Carotid - RtVein", L"V", L"RI"}));
    // Only the velocity group of the ICA gets a radio.
    Texts radios;
    for (const _controlData* control : r.section.all())
        if (control->type == eReportRadio)
            radios.push_back((control->tag + L"|" + control->tag2).str());
    EXPECT_EQ(radios, (Texts{L"ICA PSV|Carotid - Rt ICA", L"ICA PSV|Carotid - Lt ICA"}));
    ASSERT_EQ(r.probe.rtRadios().size(), 1u);
    ASSERT_EQ(r.probe.ltRadios().size(), 1u);
    // Without a CCA radio neither side has a choice: no ratio lines.
    EXPECT_TRUE(r.section.titled(L"ICA/CCA").empty());
}

TEST(VascularSection, WithoutResultsOrVelocitiesNothingOrNoRatios)
{
    VascularRig r;
    const int before = r.section.page->GetControlCount();
    r.section.generate(4, 1);
    EXPECT_EQ(r.section.page->GetControlCount(), before);
    EXPECT_EQ(r.section.report.GetPageCount(1), 1);

    // Diameters alone: no radio chosen, no ratio title.
    r.add(L"RT_ICA_DIAM", L"D", 6);
    r.section.generate(4, 1);
    EXPECT_FALSE(r.section.titled(L"Carotid - Rt ICA Diam").empty());
    EXPECT_TRUE(r.section.titled(L"ICA/CCA").empty());
    EXPECT_EQ(r.section.named(L"Rt ICA/CCA PS"), nullptr);
}

TEST(VascularSection, TheSectionStartsOnTheFirstPageWithRoom)
{
    enum Used { FirstPage, NewPageBeforeTheTemplatePage, TheAddedPage };
    struct Case {
        int lowest;         // of page 0
        bool secondIsAdded; // page 1 an added page of an earlier section
        Used used;
    };
    const Case cases[] = {
        {490, false, FirstPage}, {491, false, NewPageBeforeTheTemplatePage}, {491, true, TheAddedPage}};
    for (const Case& c : cases) {
        VascularRig r;
        r.section.page->AddStatic(300, CRect(600, c.lowest - 20, 700, c.lowest), L"", L"[low]", L"", 0, 0, 0, 0, 1);
        CReportPageWnd* second = r.section.report.AddPage(0);
        second->m_addedPage = c.secondIsAdded ? 1 : 0;
        r.add(L"RT_ICA_VELOCITY", L"PSV", 120);
        r.section.generate(4, 0);
        const CReportPageWnd* used = nullptr;
        for (int i = 0; i < r.section.report.GetPageCount(1); ++i)
            if (!r.section.titled(L"Rt Side", r.section.report.GetPage(i)).empty())
                used = r.section.report.GetPage(i);
        ASSERT_NE(used, nullptr) << c.lowest;
        switch (c.used) {
        case FirstPage:
            EXPECT_EQ(used, r.section.page);
            break;
        case NewPageBeforeTheTemplatePage:
            EXPECT_EQ(used, r.section.report.GetPage(1));
            EXPECT_EQ(used->m_addedPage, 1);
            EXPECT_EQ(r.section.report.GetPage(r.section.report.GetPageCount(1) - 1), second);
            break;
        case TheAddedPage:
            EXPECT_EQ(used, second);
            break;
        }
    }
}

TEST(VascularSection, TheSimpleLayoutPairsSidesAndBlanksAMissingRatio)
{
    VascularRig r;
    r.add(L"RT_ICA_VELOCITY", L"PSV", 120);
    r.add(L"RT_ICA_VELOCITY", L"EDV", 40);
    r.add(L"RT_CCA_VELOCITY", L"PSV", 80);
    r.add(L"LT_ICA_VELOCITY", L"PSV", 90);
    r.section.generate(4, 0);

    // Three right rows and one left: three lines, two with an empty left half.
    std::vector<int> rightTops;
    std::vector<int> leftTops;
    for (const _controlData* name : r.controls(L"[mmt_name]", r.section.page))
        (name->rect.left == 50 ? rightTops : leftTops).push_back(name->rect.top);
    ASSERT_GE(rightTops.size(), 3u);
    EXPECT_EQ(leftTops.front(), rightTops.front());
    EXPECT_EQ(rightTops[1], rightTops[0] + 30);
    EXPECT_EQ(rightTops[2], rightTops[1] + 30);
    // The left side has an ICA but no CCA: its ratios blank, labels too;
    // the right PS ratio reads 120 / 80.
    const auto ratios = r.section.titled(L"ICA/CCA PS");
    ASSERT_EQ(ratios.size(), 0u); // ratio labels are row names
    std::vector<const _controlData*> psLabels;
    for (const _controlData* name : r.controls(L"[mmt_name]", r.section.page))
        if (CReportPageWnd::GetControlText(*name).str() == L"ICA/CCA PS")
            psLabels.push_back(name);
    ASSERT_EQ(psLabels.size(), 1u);
    EXPECT_EQ(psLabels.front()->rect.left, 50);
    Texts values = r.texts(L"[value]", r.section.page);
    const auto readsRatio = [](const std::wstring& value) { return value.rfind(L"1.50", 0) == 0; };
    EXPECT_EQ(std::count_if(values.begin(), values.end(), readsRatio), 1);
    // No EDV of the CCA: no ED ratio on either side.
    for (const _controlData* name : r.controls(L"[mmt_name]", r.section.page))
        EXPECT_NE(CReportPageWnd::GetControlText(*name).str(), L"ICA/CCA ED");
}

TEST(VascularSection, TheRatiosComeFromTheFastestVesselsUnlessTheStudySavedOthers)
{
    const auto rightPs = [](VascularRig& r) {
        CValue ps;
        CValue ed;
        r.control.GetICACCA(0, ps, ed);
        return ps.getValue();
    };
    CEntity study(L"study");
    study.SetValue(L"Rt_ICA", CEntityValue(std::wstring(L"Carotid - Rt ICA")));
    {
        VascularRig r;
        r.add(L"RT_ICA_VELOCITY", L"PSV", 120);
        r.add(L"RT_ICA_DIST_VELOCITY", L"PSV", 150);
        r.add(L"RT_CCA_VELOCITY", L"PSV", 80);
        r.section.generate(4, 1);
        EXPECT_NEAR(rightPs(r), 150.0 / 80, 1e-9);
        const Texts values = r.texts(L"[value]", r.section.page);
        EXPECT_NE(std::find(values.begin(), values.end(), L"1.88"), values.end());
        // The left side has no CCA: its ratio edits are empty.
        EXPECT_EQ(values.back(), L"");
        // Unchecking the CCA empties the right ratio; no line is added.
        for (_controlData* radio : r.probe.rtRadios())
            if (radio->tag.str() == L"CCA PSV")
                dynamic_cast<CButton*>(radio->wnd)->SetCheck(BST_UNCHECKED);
        const int controls = r.section.page->GetControlCount();
        int none = -1;
        r.control.UpdateICACCA(none, nullptr);
        EXPECT_EQ(r.section.page->GetControlCount(), controls);
        const Texts after = r.texts(L"[value]", r.section.page);
        EXPECT_EQ(std::find(after.begin(), after.end(), L"1.88"), after.end());
    }
    {
        // The study's own choice; its CCA not saved and met after the
        // saved ICA, so none is found.
        VascularRig r;
        r.probe.studyEntity() = study;
        r.add(L"RT_ICA_VELOCITY", L"PSV", 120);
        r.add(L"RT_ICA_DIST_VELOCITY", L"PSV", 150);
        r.add(L"RT_CCA_VELOCITY", L"PSV", 80);
        r.section.generate(4, 1);
        EXPECT_EQ(rightPs(r), 0.0);
        EXPECT_TRUE(r.section.titled(L"ICA/CCA").empty());
    }
    {
        // With the CCA ahead of the saved ICA both are found.
        VascularRig r;
        r.probe.studyEntity() = study;
        r.add(L"RT_CCA_VELOCITY", L"PSV", 80);
        r.add(L"RT_ICA_DIST_VELOCITY", L"PSV", 150);
        r.add(L"RT_ICA_VELOCITY", L"PSV", 120);
        r.section.generate(4, 1);
        EXPECT_NEAR(rightPs(r), 120.0 / 80, 1e-9);
        EXPECT_EQ(r.section.titled(L"ICA/CCA").size(), 1u);
    }
}

TEST(VascularSection, ATemplateWithoutRoomStillEndsTheSearchForAPage)
{
    VascularRig r;
    r.section.page->AddStatic(300, CRect(600, 480, 700, 495), L"", L"[low]", L"", 0, 0, 0, 0, 1);
    CReportPageWnd* templatePage = r.section.report.AddPage(0);
    r.section.report.GetTemplate(0)->AddStatic(301, CRect(600, 580, 700, 600), L"", L"[deep]", L"", 0, 0, 0, 0, 1);
    r.add(L"RT_ICA_VELOCITY", L"PSV", 120);
    r.section.generate(4, 0);
    // The page put before the template page takes the rows, full or not.
    CReportPageWnd* used = r.section.report.GetPage(1);
    ASSERT_NE(used, templatePage);
    EXPECT_EQ(used->m_addedPage, 1);
    EXPECT_EQ(r.section.titled(L"Rt Side", used).size(), 1u);
    EXPECT_LT(r.section.report.GetPageCount(1), 10);
}
