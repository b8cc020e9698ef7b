#include "platform/ProfileStore.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using platform::ProfileStore;

namespace {

class ProfileStoreTest : public ::testing::Test {
protected:
    ProfileStoreTest() { ProfileStore::setFolder(scratch.path() / "profile"); }
    ~ProfileStoreTest() override { ProfileStore::setFolder({}); }

    ScratchFolder scratch;
};

TEST_F(ProfileStoreTest, OpeningAnExistingStoreNeverCreatesTheFile)
{
    ProfileStore reader(ProfileStore::Mode::Existing);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_FALSE(reader.openKey(ProfileStore::root(), L"Software"));
    EXPECT_FALSE(std::filesystem::exists(ProfileStore::file()));
    ProfileStore writer(ProfileStore::Mode::Create);
    EXPECT_TRUE(writer.isOpen());
    EXPECT_EQ(ProfileStore::file(), scratch.path() / "profile" / "profile.sqlite");
    EXPECT_TRUE(std::filesystem::exists(ProfileStore::file()));
}

TEST_F(ProfileStoreTest, KeysAreCreatedWithTheirParentsAndFoundWithoutRegardToCase)
{
    ProfileStore store(ProfileStore::Mode::Create);
    EXPECT_FALSE(store.openKey(ProfileStore::root(), L"A\\B\\C"));
    const auto created = store.createKey(ProfileStore::root(), L"A\\B\\C");
    ASSERT_TRUE(created);
    EXPECT_EQ(store.openKey(ProfileStore::root(), L"a/b\\\\c"), created);
    const auto parent = store.openKey(ProfileStore::root(), L"A");
    ASSERT_TRUE(parent);
    EXPECT_EQ(store.subkeyNames(*parent), std::vector<std::wstring>{L"B"});
    EXPECT_EQ(store.createKey(*parent, L"b\\C"), created);
}

TEST_F(ProfileStoreTest, ValuesKeepTypeAndBytes)
{
    ProfileStore store(ProfileStore::Mode::Create);
    const auto key = store.createKey(ProfileStore::root(), L"K");
    ASSERT_TRUE(key);
    const uint8_t bytes[] = {1, 0, 255};
    ASSERT_TRUE(store.setValue(*key, L"Bin", ProfileStore::TypeBinary, bytes, sizeof bytes));
    ASSERT_TRUE(store.setValue(*key, L"Empty", ProfileStore::TypeBinary, nullptr, 0));
    const auto bin = store.queryValue(*key, L"bin");
    ASSERT_TRUE(bin);
    EXPECT_EQ(bin->type, ProfileStore::TypeBinary);
    EXPECT_EQ(bin->data, std::vector<uint8_t>(bytes, bytes + 3));
    ASSERT_TRUE(store.queryValue(*key, L"Empty"));
    EXPECT_TRUE(store.queryValue(*key, L"Empty")->data.empty());
    EXPECT_FALSE(store.setValue(*key, L"Bad", ProfileStore::TypeBinary, nullptr, 4));
    EXPECT_EQ(store.valueNames(*key), (std::vector<std::wstring>{L"Bin", L"Empty"}));
    EXPECT_TRUE(store.deleteValue(*key, L"BIN"));
    EXPECT_FALSE(store.deleteValue(*key, L"BIN"));
}

TEST_F(ProfileStoreTest, TreeDeleteTakesSubkeysAndValues)
{
    ProfileStore store(ProfileStore::Mode::Create);
    const auto deep = store.createKey(ProfileStore::root(), L"Top\\Mid\\Deep");
    const auto other = store.createKey(ProfileStore::root(), L"Top\\Other");
    ASSERT_TRUE(deep && other);
    const uint8_t one = 1;
    store.setValue(*deep, L"v", ProfileStore::TypeBinary, &one, 1);
    store.setValue(*other, L"v", ProfileStore::TypeBinary, &one, 1);
    const auto top = store.openKey(ProfileStore::root(), L"Top");
    ASSERT_TRUE(store.deleteTree(*top, L"Mid"));
    EXPECT_FALSE(store.openKey(ProfileStore::root(), L"Top\\Mid"));
    EXPECT_FALSE(store.keyExists(*deep));
    EXPECT_FALSE(store.queryValue(*deep, L"v"));
    EXPECT_TRUE(store.queryValue(*other, L"v"));
    EXPECT_FALSE(store.deleteTree(*top, L"Mid"));
}

TEST_F(ProfileStoreTest, RolledBackChangesLeaveNoTrace)
{
    {
        ProfileStore store(ProfileStore::Mode::Create);
        ASSERT_TRUE(store.begin());
        ASSERT_TRUE(store.createKey(ProfileStore::root(), L"Gone"));
    } // never committed
    ProfileStore store(ProfileStore::Mode::Existing);
    EXPECT_FALSE(store.openKey(ProfileStore::root(), L"Gone"));
}

TEST_F(ProfileStoreTest, TextIsPackedAsUtf16WithItsTerminator)
{
    const std::wstring text = L"a\u00e9\U0001F600";
    const std::vector<uint8_t> packed = ProfileStore::packText(text);
    EXPECT_EQ(packed, (std::vector<uint8_t>{'a', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}));
    EXPECT_EQ(ProfileStore::unpackText(packed), text);
    EXPECT_EQ(ProfileStore::unpackText({'x', 0, 0, 0, 'y', 0}), L"x");
    EXPECT_EQ(ProfileStore::unpackText({'x', 0, 'y'}), L"x");
}

TEST(ProfileStoreFolderTest, EnvironmentChoosesTheFolderUnlessOneIsSet)
{
    ScratchFolder scratch;
    const char* old = std::getenv("KESTRAVA_PROFILE_DIR");
    const std::string saved = old ? old : "";
    setenv("KESTRAVA_PROFILE_DIR", scratch.path().c_str(), 1);
    EXPECT_EQ(ProfileStore::folder(), scratch.path());
    ProfileStore::setFolder(scratch.path() / "chosen");
    EXPECT_EQ(ProfileStore::folder(), scratch.path() / "chosen");
    ProfileStore::setFolder({});
    unsetenv("KESTRAVA_PROFILE_DIR");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) {
        EXPECT_EQ(ProfileStore::folder(), std::filesystem::path(config) / "kestrava");
    } else {
        EXPECT_EQ(ProfileStore::folder().filename(), "kestrava");
    }
    if (old)
        setenv("KESTRAVA_PROFILE_DIR", saved.c_str(), 1);
}

} // namespace
