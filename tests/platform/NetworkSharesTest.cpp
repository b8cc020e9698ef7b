#include "ScratchFolder.h"

#include "platform/NetworkShares.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A stand-in for Samba's net program: it notes every call's arguments, one
// a line, keeps the share names in a file of its own and lists the ones
// matching the name asked for.
class FakeNetProgram {
public:
    FakeNetProgram()
    {
        const std::string dir = scratch.path().string();
        program = scratch.store("net", "#!/bin/sh\n"
                                       "printf '%s\\n' \"$@\" '--' >> '" + dir + "/calls'\n"
                                       "case \"$2\" in\n"
                                       "list) grep -ix \"$3\" '" + dir + "/shares' ;;\n"
                                       "add) echo \"$3\" >> '" + dir + "/shares' ;;\n"
                                       "delete) grep -vix \"$3\" '" + dir + "/shares' > '" + dir + "/left'; "
                                       "mv '" + dir + "/left' '" + dir + "/shares' ;;\n"
                                       "esac\n"
                                       "exit 0\n").string();
        scratch.store("shares", "Music\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    std::string calls() const { return readFileBytes(scratch.path() / "calls"); }

    ScratchFolder scratch;
    std::string program;
};

} // namespace

TEST(NetworkShares, SambaSharesAreAskedAddedAndDeletedWithEachArgumentWhole)
{
    FakeNetProgram net;
    platform::SambaUserShares shares(net.program);
    EXPECT_FALSE(shares.exists(L"PatientInfo"));
    EXPECT_TRUE(shares.exists(L"music")) << "names match ignoring case";

    platform::FolderShare share;
    share.name = L"PatientInfo";
    share.path = L"/data/patients; rm -rf \"x\"/";
    share.remark = L"Contains patient information.";
    share.maxUses = 100;
    ASSERT_TRUE(shares.add(share));
    EXPECT_TRUE(shares.exists(L"PatientInfo"));
    ASSERT_TRUE(shares.remove(L"PatientInfo"));
    EXPECT_FALSE(shares.exists(L"PatientInfo"));
    EXPECT_TRUE(shares.exists(L"Music"));

    EXPECT_EQ("usershare\nlist\nPatientInfo\n--\n"
              "usershare\nlist\nmusic\n--\n"
              "usershare\nadd\nPatientInfo\n/data/patients; rm -rf \"x\"/\nContains patient information.\n"
              "Everyone:R\nguest_ok=n\n--\n"
              "usershare\nlist\nPatientInfo\n--\n"
              "usershare\ndelete\nPatientInfo\n--\n"
              "usershare\nlist\nPatientInfo\n--\n"
              "usershare\nlist\nMusic\n--\n",
              net.calls())
        << "read-only for everyone signed in, no guests, nothing through a shell";
}

TEST(NetworkShares, AMissingProgramReportsFailureAndTheInstalledSharesCanBeReplaced)
{
    platform::SambaUserShares missing("/nonexistent/net");
    EXPECT_FALSE(missing.exists(L"PatientInfo"));
    EXPECT_FALSE(missing.add({L"PatientInfo", L"/tmp", L"", 1, false}));
    EXPECT_FALSE(missing.remove(L"PatientInfo"));

    FakeNetProgram net;
    auto fake = std::make_shared<platform::SambaUserShares>(net.program);
    const auto previous = platform::setNetworkShares(fake);
    EXPECT_TRUE(platform::networkShares().exists(L"Music"));
    platform::setNetworkShares(previous);
    EXPECT_NE(&platform::networkShares(), fake.get());
}
