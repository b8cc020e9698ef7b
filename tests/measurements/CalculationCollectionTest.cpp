/*
 * Fills a collection of calculations from a calculations.xml in a scratch settings folder, then
 * queries it. Each test has to write the XML before calling Load, because that is when the
 * collection reads it. The results are then checked through the map, the filtered lists and the
 * dependents that Find gathers. The lists hold pointers to the collection's own objects, not
 * copies.
 */
#include "MeasurementScratch.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CCalculationCollection.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Sorting makes the comparison independent of the order in which Find returns its matches. Each
// pointer is dereferenced, so the list must hold no null.
std::vector<std::wstring> ids(const std::vector<CCalculation*>& calculations)
{
    std::vector<std::wstring> result;
    for (const CCalculation* calculation : calculations)
        result.push_back(calculation->getId());
    std::sort(result.begin(), result.end());
    return result;
}

TEST(CalculationCollection, LoadsTheFirstOfEachIdWithSinglePrecisionLimits)
{
    MeasurementScratch scratch;
    scratch.settings("calculations.xml", R"x(<calculations>
        <calc id="A" name="EFW(Hadlock)" unit="g" low="0.1" high="5000.3" sd="_MEAN*0.15"><formula>1+1</formula></calc>
        <calc id="A" name="Second"><f>2</f></calc>
        <anything id="B" name="FL/AC" unit="ratio"><x>[FL.FL]/[AC.AC]</x></anything>
    </calculations>)x");
    CCalculationCollection collection;
    collection.Load();
    const auto& all = collection.GetCalulations();
    ASSERT_EQ(all.size(), 2u);
    const CCalculation& first = *all.at(L"A");
    EXPECT_EQ(first.getName(), L"EFW(Hadlock)");
    EXPECT_EQ(first.getCalculation(), L"1+1");
    EXPECT_EQ(first.getUnit(), CValue::UNIT_G);
    // Limits pass through a float on loading: "0.1" comes back as about 0.1000000015, so comparing
    // with the double 0.1 would fail.
    EXPECT_EQ(first.getLow().getValue(), static_cast<double>(0.1f));
    EXPECT_NE(first.getLow().getValue(), 0.1);
    EXPECT_EQ(first.getHigh().getValue(), static_cast<double>(5000.3f));
    EXPECT_EQ(first.getSdFormula(), L"_MEAN*0.15");
    EXPECT_EQ(all.at(L"B")->getCalculation(), L"[FL.FL]/[AC.AC]");

    CCalculationCollection::CalculationMap efw;
    CCalculationCollection::CalculationMap ratios;
    // The key B is taken beforehand by a null entry. Calculation B is a ratio, yet the null is
    // still there afterwards, so an existing entry is not overwritten.
    ratios.emplace(L"B", nullptr);
    collection.GetEFWCalculations(efw);
    collection.GetRatioCalculations(ratios);
    EXPECT_EQ(efw.size(), 1u);
    EXPECT_EQ(efw.at(L"A"), &first);
    EXPECT_EQ(ratios.at(L"B"), nullptr);

    // Loading again replaces everything; a missing file leaves nothing.
    std::filesystem::remove(scratch.folder.path() / "Settings" / "calculations.xml");
    collection.Load();
    EXPECT_TRUE(collection.GetCalulations().empty());
}

TEST(CalculationCollection, FindFollowsDependentsAndKeepsFolliclesApart)
{
    MeasurementScratch scratch;
    scratch.settings("calculations.xml", R"x(<calculations>
        <calc id="GYN_F1_VOL"><f>[FOLLICLE_F1.D]*2</f></calc>
        <calc id="GYN_F10_VOL"><f>[FOLLICLE_F10.D]*2</f></calc>
        <calc id="GYN_BOTH"><f>[FOLLICLE_F10.D]+[FOLLICLE_F1.D]</f></calc>
        <calc id="EFW_X"><f>[BPD.BPD]*[AC.AC]</f></calc>
        <calc id="GA_FROM_EFW"><f>[EFW_X]/10</f></calc>
        <calc id="PERCENTILE"><f>[GA_FROM_EFW]+1</f></calc>
        <calc id="UNRELATED"><f>[HC.HC]</f></calc>
    </calculations>)x");
    CCalculationCollection collection;
    collection.Load();

    // The null entry shows that Find empties the vector first; otherwise ids would dereference it.
    std::vector<CCalculation*> found{nullptr};
    // FOLLICLE_F1 is also the beginning of FOLLICLE_F10, but GYN_F10_VOL must not match. GYN_BOTH
    // names both follicles and does.
    EXPECT_EQ(collection.Find(L"FOLLICLE_F1", found), 2);
    EXPECT_EQ(ids(found), (std::vector<std::wstring>{L"GYN_BOTH", L"GYN_F1_VOL"}));
    // Only EFW_X names BPD itself. GA_FROM_EFW uses EFW_X and PERCENTILE uses GA_FROM_EFW, so
    // following the chain gives 3.
    EXPECT_EQ(collection.Find(L"BPD", found), 3);
    EXPECT_EQ(ids(found), (std::vector<std::wstring>{L"EFW_X", L"GA_FROM_EFW", L"PERCENTILE"}));
    EXPECT_EQ(collection.Find(L"NOWHERE", found), 0);
    EXPECT_TRUE(found.empty());
}

} // namespace
