#include "platform/ProfileStore.h"

#include "platform/Utf8.h"

#include <sqlite3.h>

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

constexpr int kBusyTimeoutMs = 30000;

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS profile_keys ("
    "  id INTEGER PRIMARY KEY,"
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  UNIQUE (parent, name));"
    "CREATE TABLE IF NOT EXISTS profile_values ("
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY (key, name));";

std::mutex& folderMutex()
{
    static std::mutex m;
    return m;
}

std::filesystem::path& chosenFolder()
{
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path defaultFolder()
{
    if (const char* dir = std::getenv("KESTRAVA_PROFILE_DIR"); dir && *dir)
        return dir;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::filesystem::path(config) / "kestrava";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".config" / "kestrava";
}

// One prepared statement, finalised when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (db && sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    Statement& bind(int index, int64_t value)
    {
        if (m_stmt)
            sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Statement& bind(int index, const std::string& text)
    {
        if (m_stmt)
            sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(int index, const void* data, size_t size)
    {
        // A zero-length blob, not NULL, for empty data.
        if (m_stmt)
            sqlite3_bind_blob64(m_stmt, index, size ? data : "", size, SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::string text(int column) const
    {
        const auto* p = sqlite3_column_text(m_stmt, column);
        return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(m_stmt, column)) : std::string();
    }
    std::vector<uint8_t> blob(int column) const
    {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(m_stmt, column));
        return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(m_stmt, column)) : std::vector<uint8_t>();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

std::vector<std::string> splitKeyPath(std::wstring_view path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(L"\\/", start);
        if (end == std::wstring_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(toUtf8(path.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

} // namespace

ProfileStore::ProfileStore(Mode mode)
{
    const std::filesystem::path path = file();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (mode == Mode::Create) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        flags |= SQLITE_OPEN_CREATE;
    }
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // With a write-ahead log a commit needs no sync of the database file;
    // a crash may lose the last commits but never corrupts the file.
    exec("PRAGMA synchronous = NORMAL;");
    if (mode == Mode::Create && !hasSchema()) {
        exec("PRAGMA journal_mode = WAL;");
        // Made inside a write transaction so two first writers do not race.
        if (!begin() || !exec(kSchema) || !commit()) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
}

ProfileStore::~ProfileStore()
{
    if (m_inTransaction)
        rollback();
    sqlite3_close(m_db);
}

void ProfileStore::setFolder(const std::filesystem::path& f)
{
    std::lock_guard lock(folderMutex());
    chosenFolder() = f;
}

std::filesystem::path ProfileStore::folder()
{
    std::lock_guard lock(folderMutex());
    return chosenFolder().empty() ? defaultFolder() : chosenFolder();
}

std::filesystem::path ProfileStore::file()
{
    return folder() / "profile.sqlite";
}

bool ProfileStore::hasSchema()
{
    Statement find(m_db, "SELECT count(*) FROM sqlite_master WHERE name IN ('profile_keys', 'profile_values');");
    return find.step() == SQLITE_ROW && find.integer(0) == 2;
}

bool ProfileStore::exec(const char* sql)
{
    return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool ProfileStore::begin()
{
    // IMMEDIATE takes the write lock at once, so a transaction never has to
    // give up half-way because another process started writing.
    m_inTransaction = exec("BEGIN IMMEDIATE;");
    return m_inTransaction;
}

bool ProfileStore::commit()
{
    if (!m_inTransaction)
        return false;
    if (!exec("COMMIT;")) {
        rollback();
        return false;
    }
    m_inTransaction = false;
    return true;
}

void ProfileStore::rollback()
{
    exec("ROLLBACK;");
    m_inTransaction = false;
}

std::optional<ProfileStore::Key> ProfileStore::childKey(Key parent, const std::string& name, bool create)
{
    {
        Statement find(m_db, "SELECT id FROM profile_keys WHERE parent = ?1 AND name = ?2;");
        find.bind(1, parent).bind(2, name);
        if (find.step() == SQLITE_ROW)
            return find.integer(0);
    }
    if (!create)
        return std::nullopt;
    Statement insert(m_db, "INSERT INTO profile_keys (parent, name) VALUES (?1, ?2);");
    insert.bind(1, parent).bind(2, name);
    if (insert.step() != SQLITE_DONE)
        return std::nullopt;
    return sqlite3_last_insert_rowid(m_db);
}

std::optional<ProfileStore::Key> ProfileStore::walk(Key parent, std::wstring_view path, bool create)
{
    if (!m_db || (parent != root() && !keyExists(parent)))
        return std::nullopt;
    std::optional<Key> key = parent;
    for (const std::string& part : splitKeyPath(path)) {
        key = childKey(*key, part, create);
        if (!key)
            return std::nullopt;
    }
    return key;
}

std::optional<ProfileStore::Key> ProfileStore::openKey(Key parent, std::wstring_view path)
{
    return walk(parent, path, false);
}

std::optional<ProfileStore::Key> ProfileStore::createKey(Key parent, std::wstring_view path)
{
    return walk(parent, path, true);
}

bool ProfileStore::keyExists(Key key)
{
    if (key == root())
        return m_db != nullptr;
    Statement find(m_db, "SELECT 1 FROM profile_keys WHERE id = ?1;");
    find.bind(1, key);
    return find.step() == SQLITE_ROW;
}

std::optional<ProfileStore::Value> ProfileStore::queryValue(Key key, std::wstring_view name)
{
    Statement find(m_db, "SELECT type, data FROM profile_values WHERE key = ?1 AND name = ?2;");
    find.bind(1, key).bind(2, toUtf8(name));
    if (find.step() != SQLITE_ROW)
        return std::nullopt;
    return Value{static_cast<uint32_t>(find.integer(0)), find.blob(1)};
}

bool ProfileStore::setValue(Key key, std::wstring_view name, uint32_t type, const void* data, size_t size)
{
    if (!m_db || key == root() || (size && !data) || !keyExists(key))
        return false;
    Statement insert(m_db, "INSERT OR REPLACE INTO profile_values (key, name, type, data) VALUES (?1, ?2, ?3, ?4);");
    insert.bind(1, key).bind(2, toUtf8(name)).bind(3, static_cast<int64_t>(type)).bindBlob(4, data, size);
    return insert.step() == SQLITE_DONE;
}

bool ProfileStore::deleteValue(Key key, std::wstring_view name)
{
    Statement erase(m_db, "DELETE FROM profile_values WHERE key = ?1 AND name = ?2;");
    erase.bind(1, key).bind(2, toUtf8(name));
    return erase.step() == SQLITE_DONE && sqlite3_changes(m_db) > 0;
}

bool ProfileStore::deleteTree(Key parent, std::wstring_view name)
{
    const std::optional<Key> top = openKey(parent, name);
    if (!top || *top == root())
        return false;
    // Every key of the subtree, then their values and the keys themselves.
    const char* collect =
        "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
        "  SELECT k.id FROM profile_keys k JOIN tree t ON k.parent = t.id) ";
    Statement values(m_db, (std::string(collect) + "DELETE FROM profile_values WHERE key IN tree;").c_str());
    Statement keys(m_db, (std::string(collect) + "DELETE FROM profile_keys WHERE id IN tree;").c_str());
    return values.bind(1, *top).step() == SQLITE_DONE && keys.bind(1, *top).step() == SQLITE_DONE;
}

std::vector<std::wstring> ProfileStore::valueNames(Key key)
{
    std::vector<std::wstring> names;
    Statement list(m_db, "SELECT name FROM profile_values WHERE key = ?1 ORDER BY rowid;");
    list.bind(1, key);
    while (list.step() == SQLITE_ROW)
        names.push_back(fromUtf8(list.text(0)));
    return names;
}

std::vector<std::wstring> ProfileStore::subkeyNames(Key key)
{
    std::vector<std::wstring> names;
    Statement list(m_db, "SELECT name FROM profile_keys WHERE parent = ?1 ORDER BY name;");
    list.bind(1, key);
    while (list.step() == SQLITE_ROW)
        names.push_back(fromUtf8(list.text(0)));
    return names;
}

std::vector<uint8_t> ProfileStore::packText(std::wstring_view text)
{
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t unit) {
        out.push_back(static_cast<uint8_t>(unit & 0xFF));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    };
    for (wchar_t c : text) {
        const auto u = static_cast<uint32_t>(c);
        if (u >= 0x10000 && u <= 0x10FFFF) {
            put(0xD800 + ((u - 0x10000) >> 10));
            put(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            put(u <= 0xFFFF ? u : 0xFFFD);
        }
    }
    put(0);
    return out;
}

std::wstring ProfileStore::unpackText(const std::vector<uint8_t>& data)
{
    std::wstring out;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        uint32_t unit = data[i] | (static_cast<uint32_t>(data[i + 1]) << 8);
        if (unit == 0)
            break;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < data.size()) {
            const uint32_t low = data[i + 2] | (static_cast<uint32_t>(data[i + 3]) << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        out += static_cast<wchar_t>(unit);
    }
    return out;
}

} // namespace platform
