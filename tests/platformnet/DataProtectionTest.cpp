/*
 * Checks that secrets can be stored in protected form and read back, that damaged or foreign
 * values are refused, and that an FTP session turns down bad server names and failed connections.
 * The protection tests work in a profile folder of their own, so the key file they create, inspect
 * and delete is not the user's.
 */
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/net/DataProtection.h"
#include "platform/net/FtpSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::DataProtection;

namespace {

class DataProtectionTest : public ::testing::Test {
protected:
    void SetUp() override { platform::ProfileStore::setFolder(scratch.path() / "profile"); }
    // Runs before the scratch folder member is destroyed, so the store no longer points at it by
    // then.
    void TearDown() override { platform::ProfileStore::setFolder({}); }

    ScratchFolder scratch;
};

} // namespace

TEST_F(DataProtectionTest, ASecretRoundTripsAndIsNotKeptInTheClear)
{
    for (const std::wstring secret : {L"", L"s3cret-Pass", L"pässwörd €"}) {
        const auto stored = DataProtection::protect(secret);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(DataProtection::isProtected(*stored));
        // An empty string is found in every string, so this check means something only for a
        // secret with text.
        if (!secret.empty()) {
            EXPECT_EQ(stored->find(secret), std::wstring::npos);
        }
        EXPECT_EQ(DataProtection::unprotect(*stored), secret);
        // A fresh nonce each time: the same secret never reads the same.
        EXPECT_NE(*DataProtection::protect(secret), *stored);
    }
    struct stat facts {};
    ASSERT_EQ(::stat(DataProtection::keyFile().c_str(), &facts), 0);
    // The mask drops the file type bits; what is left must be read and write for the owner alone.
    EXPECT_EQ(facts.st_mode & 0777, 0600u);
}

TEST_F(DataProtectionTest, LegacyValuesReadAndDamagedOnesDoNot)
{
    EXPECT_EQ(DataProtection::unprotect(L"plain-old"), std::wstring(L"plain-old"));
    std::wstring stored = *DataProtection::protect(L"secret");
    // Picks a digit that surely differs from the last character, so the value is damaged whatever
    // it ended in.
    stored.back() = stored.back() == L'0' ? L'1' : L'0';
    EXPECT_FALSE(DataProtection::unprotect(stored));
    EXPECT_FALSE(DataProtection::unprotect(std::wstring(DataProtection::kPrefix) + L"zz"));
    const std::wstring good = *DataProtection::protect(L"secret");
    // Another user's key (a new key file) cannot read it.
    std::filesystem::remove(DataProtection::keyFile());
    // Protecting again has to succeed without a key file, which puts a new key in place.
    ASSERT_TRUE(DataProtection::protect(L"other"));
    EXPECT_FALSE(DataProtection::unprotect(good));
}

TEST(FtpSessionTest, RefusesServerNamesThatAreNoHostAndUnreachablePorts)
{
    platform::FtpSession session;
    for (const char* server : {"", "host/evil", "user@host", "a b"})
        EXPECT_EQ(session.connect(server, 21, "u", "p"), platform::FtpSession::kInvalidParameter) << server;
    EXPECT_FALSE(session.connected());
    // Port 1 on loopback has no server.
    EXPECT_EQ(session.connect("127.0.0.1", 1, "u", "p"), platform::FtpSession::kCannotConnect);
    EXPECT_EQ(session.putFile("/nonexistent", "x"), platform::FtpSession::kInvalidParameter);
}
