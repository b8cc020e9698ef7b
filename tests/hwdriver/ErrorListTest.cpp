/*
 * Checks a driver's error lists, one per category number: formatting, length limit and clearing.
 * The drivers are cast to Exposed where error is called, because it is made public there.
 */
#include "DriverFixture.h"

namespace {

using ErrorListTest = DriverTest;

TEST_F(ErrorListTest, UnusedCategoryIsEmptyAndClearingKeepsCategories)
{
    auto& driver = dynamic_cast<Exposed<KvzDriver_v3>&>(make(3));
    EXPECT_TRUE(driver.getErrors(7).empty());
    driver.error(1, L"firmware %s failed with %d", L"tx.bit", 12);
    driver.error(1, L"second");
    // %S takes a narrow string although the format is wide.
    driver.error(2, L"%S", "narrow");
    KvzErrorList& firmware = driver.getErrors(1);
    EXPECT_EQ(firmware, (KvzErrorList{L"firmware tx.bit failed with 12", L"second"}));
    EXPECT_EQ(driver.getErrors(2), KvzErrorList{L"narrow"});

    driver.clearErrors();
    EXPECT_TRUE(firmware.empty());
    EXPECT_EQ(&driver.getErrors(1), &firmware); // the same list, still there
    EXPECT_TRUE(driver.getErrors(2).empty());
}

TEST_F(ErrorListTest, LongMessageIsCutToTheBuffer)
{
    auto& driver = dynamic_cast<Exposed<KvzDriver_v3>&>(make(3));
    const std::wstring longText(600, L'x');
    driver.error(0, L"%s!", longText.c_str());
    ASSERT_EQ(driver.getErrors(0).size(), 1u);
    // 600 letters and the exclamation mark are cut to 511 characters, so the mark is lost too.
    EXPECT_EQ(driver.getErrors(0).front(), std::wstring(511, L'x'));
}

TEST_F(ErrorListTest, OpeningClearsEarlierErrors)
{
    auto& driver = dynamic_cast<Exposed<KvzDriver_v3>&>(make(3));
    // Recorded before InitHW, so the empty list afterwards shows that opening cleared it.
    driver.error(3, L"alignment");
    plug(3);
    ASSERT_TRUE(driver.InitHW(false));
    EXPECT_TRUE(driver.getErrors(3).empty());
}

} // namespace
