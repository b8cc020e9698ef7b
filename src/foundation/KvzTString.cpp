#include "foundation/KvzTString.h"

#include "foundation/kvzString.h"
#include "foundation/strUtil.h"
#include "platform/Utf8.h"
#include "platform/WideFormat.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

std::atomic<KvzTString::TranslateFn> KvzTString::_translateFn{nullptr};

namespace {

// The longest piece of a line that one read takes, line feed included; a
// longer line arrives in several pieces, each read as a line of its own.
constexpr std::size_t kMaxPiece = 1022;

struct KeyLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct StringTable {
    std::mutex mutex;
    // The key pointers point into the entries' own keys.
    std::map<const char*, std::unique_ptr<TableEntry>, KeyLess> entries;

    // False when the key is taken; the entry is then dropped.
    bool insert(std::unique_ptr<TableEntry> entry)
    {
        const char* key = entry->key.c_str();
        return entries.try_emplace(key, std::move(entry)).second;
    }
};

StringTable& table()
{
    static StringTable t;
    return t;
}

std::FILE* openForReading(const std::wstring& path)
{
    return std::fopen(platform::toUtf8(path).c_str(), "rb");
}

// Reads the next piece the way the C runtime's text mode does: a CR LF pair
// reads as one LF, and each byte becomes the character of the same value.
bool readPiece(std::FILE* file, std::wstring& piece)
{
    piece.clear();
    while (piece.size() < kMaxPiece) {
        int c = std::fgetc(file);
        if (c == EOF)
            break;
        if (c == '\r') {
            const int next = std::fgetc(file);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, file);
        }
        piece.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        if (c == '\n')
            break;
    }
    return !piece.empty();
}

// The piece as a line: zero-terminated, without line feeds, escapes undone.
std::wstring lineOfPiece(const std::wstring& piece)
{
    std::wstring line(piece.c_str());
    std::erase(line, L'\n');
    strUtil::findandreplace(line, L"\\n", L"\n");
    strUtil::findandreplace(line, L"\\r", L"\r");
    return line;
}

} // namespace

bool KvzTString::loadStringTable(const std::wstring& path)
{
    unloadStringTable();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openForReading(path), &std::fclose);
    if (!file)
        return false;

    bool ok = true;
    std::wstring piece;
    StringTable& t = table();
    while (readPiece(file.get(), piece)) {
        if (piece[0] == L';')
            continue;
        const std::wstring line = lineOfPiece(piece);
        const std::size_t eq = line.find(L'=');
        if (eq == std::wstring::npos)
            continue;
        const std::wstring wideKey = line.substr(0, eq);
        const kvzString key(wideKey);
        auto entry = std::make_unique<TableEntry>(std::string(static_cast<const char*>(key)), line.substr(eq + 1));
        bool inserted = false;
        {
            std::lock_guard lock(t.mutex);
            inserted = t.insert(std::move(entry));
        }
        if (!inserted) {
            platform::wprint(L"Duplicate stringtable entry detected: %s\n", wideKey.c_str());
            ok = false;
        }
    }
    return ok;
}

void KvzTString::unloadStringTable()
{
    std::map<const char*, std::unique_ptr<TableEntry>, KeyLess> old;
    StringTable& t = table();
    {
        std::lock_guard lock(t.mutex);
        old.swap(t.entries);
    }
}

const wchar_t* KvzTString::get(const char* key, bool translate)
{
    static const wchar_t kEmpty[] = L"";
    if (!key)
        return kEmpty;
    const wchar_t* text = nullptr;
    StringTable& t = table();
    {
        std::lock_guard lock(t.mutex);
        auto it = t.entries.find(key);
        if (it == t.entries.end()) {
            const kvzString wideKey(key);
            std::wstring placeholder = L"[!" + std::wstring(static_cast<const wchar_t*>(wideKey)) + L"!]";
            auto entry = std::make_unique<TableEntry>(std::string(key), std::move(placeholder));
            it = t.entries.try_emplace(entry->key.c_str(), std::move(entry)).first;
        }
        text = it->second->text.c_str();
    }
    // Outside the lock: a translator may look texts up itself.
    return translate ? KvzTString::translate(text) : text;
}

void KvzTString::getTableEntries(std::vector<const TableEntry*>& entries)
{
    entries.clear();
    StringTable& t = table();
    std::lock_guard lock(t.mutex);
    entries.reserve(t.entries.size());
    for (const auto& [key, entry] : t.entries)
        entries.push_back(entry.get());
}

void KvzTString::setTranslator(TranslateFn fn)
{
    _translateFn = fn;
}

const wchar_t* KvzTString::translate(const wchar_t* text)
{
    const TranslateFn fn = _translateFn.load();
    return fn ? fn(text) : text;
}
