#include "sysutil/sysutil.h"

#include "platform/ProfileStore.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

using platform::ProfileStore;

namespace {

const wchar_t kPrefix[] = L"Software\\Kestrava\\Orvena\\";

class ProfileSettingsTest : public ::testing::Test {
protected:
    ProfileSettingsTest() { ProfileStore::setFolder(scratch.path()); }
    ~ProfileSettingsTest() override { ProfileStore::setFolder({}); }

    // Stores a value as another program (or an older version) might have.
    void store(const wchar_t* section, const wchar_t* name, uint32_t type, std::vector<uint8_t> data)
    {
        ProfileStore s(ProfileStore::Mode::Create);
        const auto key = s.createKey(ProfileStore::root(), std::wstring(kPrefix) + section);
        ASSERT_TRUE(key);
        ASSERT_TRUE(s.setValue(*key, name, type, data.data(), data.size()));
    }
    std::optional<ProfileStore::Value> stored(const std::wstring& section, const wchar_t* name)
    {
        ProfileStore s(ProfileStore::Mode::Existing);
        const auto key = s.openKey(ProfileStore::root(), kPrefix + section);
        return key ? s.queryValue(*key, name) : std::nullopt;
    }
    bool keyExists(const std::wstring& path)
    {
        ProfileStore s(ProfileStore::Mode::Existing);
        return s.openKey(ProfileStore::root(), path).has_value();
    }
    // Makes every later write of the value name fail inside the store.
    void failWritesOf(const char* name)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(ProfileStore::file().c_str(), &db), SQLITE_OK);
        const std::string sql = std::string("CREATE TRIGGER fail_") + name +
            " BEFORE INSERT ON profile_values WHEN NEW.name = '" + name + "' BEGIN SELECT RAISE(ABORT, 'no'); END;";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    ScratchFolder scratch;
};

std::vector<uint8_t> utf16(const std::u16string& text)
{
    std::vector<uint8_t> out;
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

TEST_F(ProfileSettingsTest, IntegersRoundTripAndWrongKindsGiveTheDefault)
{
    sysutil::WriteProfileInt(L"Settings\\Patient", L"Columns", -123456);
    EXPECT_EQ(sysutil::GetProfileIntW(L"Settings\\Patient", L"Columns", 7), -123456);
    EXPECT_EQ(stored(L"Settings\\Patient", L"Columns")->data, (std::vector<uint8_t>{0xC0, 0x1D, 0xFE, 0xFF}));
    EXPECT_EQ(sysutil::GetProfileIntW(L"Settings\\Patient", L"Missing", 7), 7);
    EXPECT_EQ(sysutil::GetProfileIntW(L"Nowhere", L"Columns", 8), 8);

    store(L"S", L"Digits", ProfileStore::TypeText, utf16(u"42\0"));
    store(L"S", L"Wide", ProfileStore::TypeQword, {1, 0, 0, 0, 0, 0, 0, 0});
    store(L"S", L"Short", ProfileStore::TypeDword, {1, 0, 0});
    for (const wchar_t* name : {L"Digits", L"Wide", L"Short"})
        EXPECT_EQ(sysutil::GetProfileIntW(L"S", name, -1), -1) << name;
}

TEST_F(ProfileSettingsTest, TextsRoundTripAndEveryTextKindReads)
{
    const std::wstring text = L"Caf\u00e9 \U0001F600 100%";
    sysutil::WriteProfileStringW(L"Settings", L"Name", text.c_str());
    EXPECT_EQ(sysutil::GetProfileStringW(L"Settings", L"Name", L"d"), text);
    EXPECT_EQ(stored(L"Settings", L"Name")->type, ProfileStore::TypeText);
    EXPECT_EQ(stored(L"Settings", L"Name")->data.size(), 2u * (text.size() + 1) + 2); // one surrogate pair

    store(L"S", L"Multi", ProfileStore::TypeMultiText, utf16(std::u16string(u"first\0second\0\0", 14)));
    store(L"S", L"Expand", ProfileStore::TypeExpandText, utf16(std::u16string(u"%HOME%\\x\0", 9)));
    store(L"S", L"Empty", ProfileStore::TypeText, {0, 0});
    store(L"S", L"Number", ProfileStore::TypeDword, {1, 0, 0, 0});
    EXPECT_EQ(sysutil::GetProfileStringW(L"S", L"Multi", L"d"), L"first");
    EXPECT_EQ(sysutil::GetProfileStringW(L"S", L"Expand", L"d"), L"%HOME%\\x");
    EXPECT_EQ(sysutil::GetProfileStringW(L"S", L"Empty", L"d"), L"d");
    EXPECT_EQ(sysutil::GetProfileStringW(L"S", L"Number", L"d"), L"d");
    EXPECT_EQ(sysutil::GetProfileStringW(L"S", L"Number", nullptr), L"");
}

TEST_F(ProfileSettingsTest, BinaryValuesAreHandedOverInANewBuffer)
{
    const unsigned char bytes[] = {9, 8, 7, 0, 6};
    EXPECT_EQ(sysutil::WriteProfileBinary(L"Bin", L"Data", bytes, sizeof bytes), 0);
    EXPECT_EQ(sysutil::WriteProfileBinary(L"Bin", L"Nothing", nullptr, 0), 0);
    sysutil::WriteProfileInt(L"Bin", L"Int", 1);

    const struct {
        const wchar_t* name;
        int result;
        unsigned long length;
    } cases[] = {{L"Data", 1, 5}, {L"Nothing", 1, 0}, {L"Int", 0, 4}, {L"Missing", 0, 0}};
    for (const auto& c : cases) {
        unsigned char* data = reinterpret_cast<unsigned char*>(1);
        unsigned long length = 99;
        EXPECT_EQ(sysutil::GetProfileBinary(L"Bin", c.name, &data, &length), c.result) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
        std::unique_ptr<unsigned char[]> owned(data);
        EXPECT_EQ(data != nullptr, c.result == 1) << c.name;
        if (c.length == 5 && c.result) {
            EXPECT_EQ(std::vector<unsigned char>(data, data + 5), std::vector<unsigned char>(bytes, bytes + 5));
        }
    }
}

TEST_F(ProfileSettingsTest, ReadsAndDeletesNeverCreateKeysWritesCreateParents)
{
    sysutil::GetProfileIntW(L"Read\\Only", L"x", 0);
    sysutil::GetProfileStringW(L"Read\\Only", L"x", L"");
    EXPECT_FALSE(std::filesystem::exists(ProfileStore::file()));
    sysutil::WriteProfileInt(L"System\\HW Options", L"Probe", 3);
    sysutil::DeleteProfileValue(L"Deleted\\Section", L"x");
    EXPECT_FALSE(keyExists(std::wstring(kPrefix) + L"Deleted"));
    EXPECT_FALSE(keyExists(std::wstring(kPrefix) + L"Read"));
    EXPECT_TRUE(keyExists(L"Software\\Kestrava\\Orvena\\System"));
    sysutil::DeleteProfileValue(L"System\\HW Options", L"Probe");
    EXPECT_EQ(sysutil::GetProfileIntW(L"System\\HW Options", L"Probe", -5), -5);
    EXPECT_TRUE(keyExists(std::wstring(kPrefix) + L"System\\HW Options"));
}

TEST_F(ProfileSettingsTest, FailedWriteLeavesNoOlderValue)
{
    sysutil::WriteProfileInt(L"S", L"Fragile", 5);
    sysutil::WriteProfileStringW(L"S", L"Fragile2", L"old");
    sysutil::WriteProfileBinary(L"S", L"Fragile3", reinterpret_cast<const unsigned char*>("ab"), 2);
    failWritesOf("Fragile");
    failWritesOf("Fragile2");
    failWritesOf("Fragile3");
    sysutil::WriteProfileInt(L"S", L"Fragile", 6);
    sysutil::WriteProfileStringW(L"S", L"Fragile2", L"new");
    EXPECT_NE(sysutil::WriteProfileBinary(L"S", L"Fragile3", reinterpret_cast<const unsigned char*>("cd"), 2), 0);
    EXPECT_EQ(sysutil::GetProfileIntW(L"S", L"Fragile", -1), -1);
    EXPECT_EQ(sysutil::GetProfileStringW(L"S", L"Fragile2", L"default"), L"default");
    EXPECT_FALSE(stored(L"S", L"Fragile3"));
}

TEST_F(ProfileSettingsTest, RenameMovesTheWholeTree)
{
    sysutil::WriteProfileInt(L"Presets\\Old", L"Gain", 12);
    sysutil::WriteProfileStringW(L"Presets\\Old", L"Label", L"abdomen");
    sysutil::WriteProfileBinary(L"Presets\\Old\\Deep\\Deeper", L"Blob", reinterpret_cast<const unsigned char*>("z"), 1);
    store(L"Presets\\Old", L"Multi", ProfileStore::TypeMultiText, utf16(std::u16string(u"a\0b\0\0", 5)));
    const auto multi = stored(L"Presets\\Old", L"Multi");

    sysutil::CopyProfileKey(L"Presets", L"Old", L"Copy", 0);
    sysutil::RenameProfileKey(L"Presets", L"Old", L"New");

    for (const wchar_t* name : {L"Presets\\New", L"Presets\\Copy"}) {
        EXPECT_EQ(sysutil::GetProfileIntW(name, L"Gain", 0), 12) << name;
        EXPECT_EQ(sysutil::GetProfileStringW(name, L"Label", L""), L"abdomen") << name;
        const auto moved = stored(name, L"Multi");
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->type, ProfileStore::TypeMultiText);
        EXPECT_EQ(moved->data, multi->data);
        unsigned char* data = nullptr;
        unsigned long length = 0;
        EXPECT_EQ(sysutil::GetProfileBinary((std::wstring(name) + L"\\Deep\\Deeper").c_str(), L"Blob", &data,
                                            &length),
                  1);
        delete[] data;
    }
    EXPECT_FALSE(keyExists(std::wstring(kPrefix) + L"Presets\\Old"));
    sysutil::RenameProfileKey(L"Presets", L"Missing", L"Other");
    EXPECT_FALSE(keyExists(std::wstring(kPrefix) + L"Presets\\Other"));
}

TEST_F(ProfileSettingsTest, CopyOntoItselfOrIntoItselfChangesNothing)
{
    sysutil::WriteProfileInt(L"P\\Key", L"v", 1);
    sysutil::RenameProfileKey(L"P", L"Key", L"key");
    sysutil::CopyProfileKey(L"P", L"Key", L"Key\\Inner", 1);
    EXPECT_EQ(sysutil::GetProfileIntW(L"P\\Key", L"v", 0), 1);
    EXPECT_FALSE(keyExists(std::wstring(kPrefix) + L"P\\Key\\Inner"));
}

TEST_F(ProfileSettingsTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kValues = 100;
    sysutil::WriteProfileInt(L"Shared", L"start", 0); // the file exists before both start
    auto writeAll = [](const wchar_t* prefix) {
        for (int i = 0; i < kValues; ++i)
            sysutil::WriteProfileInt(L"Shared", (prefix + std::to_wstring(i)).c_str(), i);
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writeAll(L"child");
        _exit(0);
    }
    writeAll(L"parent");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    for (int i = 0; i < kValues; ++i) {
        EXPECT_EQ(sysutil::GetProfileIntW(L"Shared", (L"child" + std::to_wstring(i)).c_str(), -1), i);
        EXPECT_EQ(sysutil::GetProfileIntW(L"Shared", (L"parent" + std::to_wstring(i)).c_str(), -1), i);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(ProfileStore::file().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
}

} // namespace
