#include "SectionRig.h"

#include "Presets/CXMLSettings.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kCardiacMeasurements = R"x(<measurements>
<application id="7" name="Cardiac">
<package name="MV" worksheetMode="1">
  <measurement id="CARDIAC_MV" name="MV" type="21"><item id="MVE" name="MV E" unit="cm/s"/>
    <item id="MVR" name="MV report" unit="cm/s" visibleInWorksheet="0"/>
    <item id="CARDIAC_SHARED" name="Shared" unit="mm" calc="1"/></measurement>
</package>
<package name="LV" worksheetMode="0">
  <measurement id="CARDIAC_LV" name="LV" type="21">
    <item id="A" name="A" unit="mm"/><item id="B" name="B" unit="mm"/><item id="C" name="C" unit="mm"/>
    <item id="D" name="D" unit="mm"/><item id="E" name="E" unit="mm"/>
    <item id="CARDIAC_SHARED" name="Shared" unit="mm" calc="1"/>
    <item id="CARDIAC_2D_CO_TEICHHOLZ" name="CO Teichholz" unit="l/min" calc="1"/>
    <item id="CARDIAC_2D_CO_CUBED" name="CO Cubed" unit="l/min" calc="1"/>
    <item id="CARDIAC_2D_CO_GIBSON" name="CO Gibson" unit="l/min" calc="1"/>
    <item id="CARDIAC_LOWER" name="fraction" unit="%" calc="1"/>
    <item id="CARDIAC_UPPER" name="Zeta" unit="%" calc="1"/>
    <item id="CARDIAC_SHEET" name="Sheet calc" unit="%" calc="1" visibleInReport="0"/>
  </measurement>
</package>
<package name="TV (Doppler)" worksheetMode="3">
  <measurement id="CARDIAC_TR" name="TR" type="21"><item id="TRV" name="TR Vmax" unit="cm/s"/>
    <item id="CARDIAC_RVSP" name="RVSP" unit="mmHg" calc="1"/></measurement>
</package>
<package name="Odd" worksheetMode="7">
  <measurement id="CARDIAC_ODD" name="Odd" type="21"><item id="ODD" name="Odd" unit="mm"/></measurement>
</package>
</application>
</measurements>)x";

constexpr const char* kCardiacCalculations = R"x(<calculations>
  <calc id="CARDIAC_SHARED" name="Shared" unit="mm"><formula>4</formula></calc>
  <calc id="CARDIAC_2D_CO_TEICHHOLZ" name="CO Teichholz" unit="l/min"><formula>6</formula></calc>
  <calc id="CARDIAC_2D_CO_CUBED" name="CO Cubed" unit="l/min"><formula>-5.4</formula></calc>
  <calc id="CARDIAC_2D_CO_GIBSON" name="CO Gibson" unit="l/min"><formula>0</formula></calc>
  <calc id="CARDIAC_LOWER" name="fraction" unit="%"><formula>30</formula></calc>
  <calc id="CARDIAC_UPPER" name="Zeta" unit="%"><formula>40</formula></calc>
  <calc id="CARDIAC_SHEET" name="Sheet calc" unit="%"><formula>50</formula></calc>
  <calc id="CARDIAC_RVSP" name="RVSP" unit="mmHg"><formula>35</formula></calc>
</calculations>)x";

struct CardiacRig : MeasurementControlRig {
    CardiacRig() : MeasurementControlRig(kCardiacMeasurements, kCardiacCalculations)
    {
        collection.m_packages.SetApp(7);
    }
    SectionReport section{*this, 7};
};

using Texts = std::vector<std::wstring>;

} // namespace

TEST(CardiacSection, TheDetailedLayoutListsPackagesByWorksheetModeWithTheirSortedCalculations)
{
    CardiacRig r;
    r.addItem(L"MV", L"CARDIAC_MV", L"MVE", 80);
    r.addItem(L"MV", L"CARDIAC_MV", L"MVR", 81); // the report's only
    r.addItem(L"LV", L"CARDIAC_LV", L"A", 10);
    r.addItem(L"Odd", L"CARDIAC_ODD", L"ODD", 3);
    r.addItem(L"TV (Doppler)", L"CARDIAC_TR", L"TRV", 250);
    r.section.generate(7, 1);

    // The headings stand before the package seen first, though LV's mode
    // comes first; Odd's mode is none of the six; the author keeps one
    // output; calculations by character code; the RAP after the RVSP.
    EXPECT_EQ(r.section.lines(),
              (Texts{L"LV", L"A", L"LV Calculations", L"CO Teichholz", L"Shared", L"Zeta", L"fraction",
                     L"Measurements", L"Value", L"m1", L"m2", L"m3", L"m4", L"m5", L"m6", L"Meth.", L"MV", L"MV E",
                     L"MV Calculations", L"Shared",
                     L"TV (Doppler)", L"TR Vmax", L"TV (Doppler) Calculations", L"RVSP", L"RAP"}));
    EXPECT_EQ(r.section.titled(L"Measurements").front()->rect.top + 30, r.section.titled(L"MV").front()->rect.top);
    // Odd's results were filed all the same.
    EXPECT_EQ(std::count_if(r.probe.rows().begin(), r.probe.rows().end(),
                            [](const MmtCtrlInfo* row) { return row->m_name == L"Odd"; }),
              1);
    // The one calculation under two packages is filed for each.
    EXPECT_EQ(std::count_if(r.probe.cardiacCalcRows().begin(), r.probe.cardiacCalcRows().end(),
                            [](const MmtCtrlInfo* row) { return row->m_id == L"CARDIAC_SHARED"; }),
              2);
    EXPECT_EQ(r.section.named(L"RAP"), nullptr);
    EXPECT_EQ(r.texts(L"[rap]", r.section.page), Texts{L"RAP"});
    EXPECT_EQ(r.probe.rapUsed(), 1);

    // An RVSP that does not solve leaves the RAP line out.
    r.scratch.settings("calculations.xml", R"x(<calculations>
      <calc id="CARDIAC_RVSP" name="RVSP" unit="mmHg"><formula>[NOPE.X]</formula></calc></calculations>)x");
    r.collection.m_calculations.Load();
    SectionReport again(r, 7);
    again.generate(7, 1);
    EXPECT_TRUE(r.texts(L"[rap]", again.page).empty());
    EXPECT_EQ(r.probe.rapUsed(), 0);
}

TEST(CardiacSection, TheSimpleLayoutPairsRowsAndAdmitsByTheReportFlags)
{
    CardiacRig r;
    for (const wchar_t* item : {L"A", L"B", L"C", L"D", L"E"})
        r.addItem(L"LV", L"CARDIAC_LV", item, 10);
    r.addItem(L"MV", L"CARDIAC_MV", L"MVR", 81);
    r.addItem(L"MV", L"CARDIAC_MV", L"MVE", 80);
    r.section.generate(7, 0);

    // Five rows: (A, D), (B, E), (C); the sheet's calculation is listed,
    // the outputs are not filtered by author here.
    const auto top = [&r](const wchar_t* name) {
        const _controlData* label = r.section.named(name);
        return label ? label->rect.top : -1;
    };
    const auto left = [&r](const wchar_t* name) { return r.section.named(name)->rect.left; };
    EXPECT_EQ(top(L"A"), top(L"D"));
    EXPECT_EQ(top(L"B"), top(L"E"));
    EXPECT_EQ(top(L"B"), top(L"A") + 30);
    EXPECT_EQ(top(L"C"), top(L"B") + 30);
    EXPECT_EQ(left(L"A"), 50);
    EXPECT_EQ(left(L"D"), 400);
    for (const _controlData* label : r.section.all())
        if (label->rect.top == top(L"C") && label->rect.left == 400)
            ADD_FAILURE() << "C has a partner";
    // The report-only row is listed, beside MV E.
    EXPECT_EQ(top(L"MV report"), top(L"MV E"));
    EXPECT_NE(r.section.named(L"Sheet calc"), nullptr);
    EXPECT_NE(r.section.named(L"CO Cubed"), nullptr);
    EXPECT_EQ(r.section.titled(L"LV Calculations").size(), 1u);
    EXPECT_TRUE(r.section.titled(L"Measurements").empty());

    Texts sorted;
    for (const MmtCtrlInfo* row : r.probe.cardiacCalcRows())
        sorted.push_back(row->m_name.str());
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end())) << sorted.size();
    EXPECT_EQ(sorted.back(), L"fraction");
}

TEST(CardiacSection, OneRowOfTheSimpleLayoutMakesOneLine)
{
    CardiacRig one;
    one.addItem(L"LV", L"CARDIAC_LV", L"A", 10);
    one.section.generate(7, 0);
    EXPECT_EQ(one.section.named(L"A")->rect.left, 50);
    EXPECT_EQ(one.section.lines().front(), L"LV");
}

TEST(CardiacSection, TheBodySurfaceAreaAndTheIndexOfTheChosenOutput)
{
    struct Case {
        const wchar_t* bsa;
        const wchar_t* unit;
        const wchar_t* author;
        std::wstring bsaText;
        std::wstring index;
    };
    const Case cases[] = {
        {nullptr, nullptr, L"CUBED", L"[BSA_TAG]", L"[CI]"},
        {L"1.8", nullptr, L"CUBED", L"1.80m", L"3.00"},
        {L"2", L"m2", L"Gibson", L"2.00m2", L"[CI]"},
        {L"0", nullptr, L"CUBED", L"[BSA_TAG]", L"[CI]"},
    };
    for (const Case& c : cases) {
        CardiacRig r;
        CXMLSettings::SetAuthorTableValue(L"CARDIAC_CALC", c.author);
        if (c.bsa) {
            CEntity bsa = r.section.screen.patient.GetValueEntity(L"BSA", true);
            bsa.SetText(c.bsa);
            if (c.unit)
                bsa.SetAttribute(L"unit", c.unit);
        }
        r.section.tagged(L"[BSA_TAG]", 500);
        r.section.tagged(L"[CI]", 530);
        r.addItem(L"LV", L"CARDIAC_LV", L"A", 10);
        r.section.generate(7, 1);
        EXPECT_EQ(r.texts(L"[BSA_TAG]", r.section.page), Texts{c.bsaText}) << c.author;
        EXPECT_EQ(r.texts(L"[CI]", r.section.page), Texts{c.index}) << c.author;
    }
}

TEST(CardiacSection, OnlyTheChosenAuthorsOutputIsListed)
{
    CardiacRig r;
    CXMLSettings::SetAuthorTableValue(L"CARDIAC_CALC", L"CUBED");
    r.addItem(L"LV", L"CARDIAC_LV", L"A", 10);
    r.section.generate(7, 1);
    EXPECT_NE(r.section.named(L"CO Cubed"), nullptr);
    EXPECT_EQ(r.section.named(L"CO Teichholz"), nullptr);
    EXPECT_EQ(r.section.named(L"CO Gibson"), nullptr);
}
