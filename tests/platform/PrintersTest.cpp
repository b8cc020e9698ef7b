#include "platform/print/CupsPrinters.h"
#include "platform/print/SimulatedPrinters.h"
#include "LoopbackListener.h"

#include <gtest/gtest.h>

TEST(CupsPrinters, AServerThatCannotBeReachedHasNoPrinters)
{
    platform::CupsPrinters printers("127.0.0.1", kvztest::freeLoopbackPort());
    EXPECT_FALSE(printers.defaultPrinter());
    EXPECT_FALSE(printers.status(L"Ward"));
    EXPECT_FALSE(printers.target(L"Ward"));
    EXPECT_FALSE(printers.setUserOptions(L"Ward", {platform::DMORIENT_LANDSCAPE, 0}));
}

TEST(SimulatedPrinters, KeepStatesOptionsAndTargets)
{
    platform::SimulatedPrinters printers;
    EXPECT_FALSE(printers.defaultPrinter());
    printers.addPrinter(L"Ward", L"/tmp/ward.pdf");
    printers.setDefault(L"Ward");
    EXPECT_EQ(*printers.defaultPrinter(), L"Ward");
    EXPECT_FALSE(printers.status(L"Ward")->offline());
    printers.setStatus(L"Ward", {true, true});
    EXPECT_TRUE(printers.status(L"Ward")->offline());
    printers.setStatus(L"Ward", {false, false});
    EXPECT_TRUE(printers.status(L"Ward")->offline());

    ASSERT_TRUE(printers.setUserOptions(L"Ward", {platform::DMORIENT_LANDSCAPE, platform::DMPAPER_A5}));
    const platform::PrinterTarget target = *printers.target(L"Ward");
    EXPECT_EQ(target.pdfFile, L"/tmp/ward.pdf");
    EXPECT_EQ(target.options.orientation, platform::DMORIENT_LANDSCAPE);
    EXPECT_EQ(target.options.paperSize, platform::DMPAPER_A5);

    printers.refuseOptionWrites(true);
    EXPECT_FALSE(printers.setUserOptions(L"Ward", {platform::DMORIENT_PORTRAIT, 0}));
    EXPECT_EQ(printers.userOptions(L"Ward")->orientation, platform::DMORIENT_LANDSCAPE);
    EXPECT_FALSE(printers.userOptions(L"Lab"));
}
