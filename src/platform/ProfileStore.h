#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace platform {

// The user's profile values: a tree of keys, each with named, typed values,
// kept in one SQLite file. Key and value names compare without regard to
// ASCII case. Several processes may use the file at once: every change runs
// in a transaction and waits for the others' transactions.
//
// The file is "profile.sqlite" in the profile folder: the one given to
// setFolder, else $KESTRAVA_PROFILE_DIR, else $XDG_CONFIG_HOME/kestrava,
// else ~/.config/kestrava.
//
// One object is one connection; use it on one thread at a time.
class ProfileStore {
public:
    // The registry's type numbers, so values keep their kind.
    enum ValueType : uint32_t {
        TypeNone = 0,
        TypeText = 1,       // UTF-16LE with its terminating null
        TypeExpandText = 2,
        TypeBinary = 3,
        TypeDword = 4,      // 4 bytes, little-endian
        TypeMultiText = 7,  // UTF-16LE strings, each null-terminated, then a null
        TypeQword = 11,
    };

    struct Value {
        uint32_t type = TypeNone;
        std::vector<uint8_t> data;
    };

    // A key of the tree; root() is the top, which holds the hive's keys.
    using Key = int64_t;
    static constexpr Key root() { return 0; }

    enum class Mode { Existing, Create };

    // Existing never creates the file; isOpen tells whether it could be opened.
    explicit ProfileStore(Mode mode);
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    bool isOpen() const { return m_db != nullptr; }

    static void setFolder(const std::filesystem::path& folder); // empty: back to the default
    static std::filesystem::path folder();
    static std::filesystem::path file();

    // All changes between begin and commit land together or not at all; a
    // transaction still open when the object goes is rolled back.
    bool begin();
    bool commit();
    void rollback();

    // path: key names separated by '\' (or '/'); empty parts are skipped.
    std::optional<Key> openKey(Key parent, std::wstring_view path);
    // Creates the missing keys along the path.
    std::optional<Key> createKey(Key parent, std::wstring_view path);
    bool keyExists(Key key);

    std::optional<Value> queryValue(Key key, std::wstring_view name);
    bool setValue(Key key, std::wstring_view name, uint32_t type, const void* data, size_t size);
    bool deleteValue(Key key, std::wstring_view name);
    // The subkey with all its subkeys and values.
    bool deleteTree(Key parent, std::wstring_view name);

    std::vector<std::wstring> valueNames(Key key);
    std::vector<std::wstring> subkeyNames(Key key);

    // Text values as stored: UTF-16LE code units with a terminating null.
    static std::vector<uint8_t> packText(std::wstring_view text);
    // The text up to the first null (or the end of the data).
    static std::wstring unpackText(const std::vector<uint8_t>& data);

private:
    bool exec(const char* sql);
    bool hasSchema();
    std::optional<Key> walk(Key parent, std::wstring_view path, bool create);
    std::optional<Key> childKey(Key parent, const std::string& name, bool create);

    sqlite3* m_db = nullptr;
    bool m_inTransaction = false;
};

} // namespace platform
