#include "platform/CupsPrinters.h"
#include "platform/SimulatedPrinters.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port where nothing listens: bound, then closed again.
int printersTestClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

} // namespace

TEST(CupsPrinters, AServerThatCannotBeReachedHasNoPrinters)
{
    platform::CupsPrinters printers("127.0.0.1", printersTestClosedPort());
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
