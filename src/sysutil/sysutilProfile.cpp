/*
 * Reads and writes named values under a per-section key, and copies or renames whole key trees
 * there. Each public call works through its own local ProfileStore, so no handle or cached value
 * outlives a call. The typed getters share one lookup helper and then check type and size
 * themselves, while the typed setters encode to bytes and share one transactional write helper.
 * Copy and rename run a recursive walk inside a single transaction, which takes effect only at the
 * final commit.
 */
#include "sysutil/sysutil.h"

#include "platform/ProfileStore.h"

#include <algorithm>
#include <cstring>

using platform::ProfileStore;

namespace {

// The trailing separator must stay, because sectionKey appends the section name directly.
const std::wstring kKeyPrefix = L"Software\\Kestrava\\Orvena\\";

std::wstring sectionKey(const wchar_t* section)
{
    return kKeyPrefix + (section ? section : L"");
}

// Building a std::wstring from a null pointer is undefined behaviour, so null names and values are
// replaced here first.
std::wstring text(const wchar_t* s)
{
    return s ? s : L"";
}

// Reading accepts more kinds of text than WriteProfileStringW stores, which is TypeText alone.
bool isText(uint32_t type)
{
    return type == ProfileStore::TypeText || type == ProfileStore::TypeExpandText
        || type == ProfileStore::TypeMultiText;
}

// The stored value of a section, read in one go; nothing when the key or
// the value is missing.
std::optional<ProfileStore::Value> readValue(const wchar_t* section, const wchar_t* entry)
{
    ProfileStore store(ProfileStore::Mode::Existing);
    const std::optional<ProfileStore::Key> key = store.openKey(ProfileStore::root(), sectionKey(section));
    if (!key)
        return std::nullopt;
    return store.queryValue(*key, text(entry));
}

// Creates the section's key and sets the value in one transaction; when the
// set fails the value of that name is deleted, so no older value survives.
bool writeValue(const wchar_t* section, const wchar_t* entry, uint32_t type, const void* data, size_t size)
{
    ProfileStore store(ProfileStore::Mode::Create);
    if (!store.begin())
        return false;
    const std::optional<ProfileStore::Key> key = store.createKey(ProfileStore::root(), sectionKey(section));
    if (!key)
        return false; // rolled back
    const bool written = store.setValue(*key, text(entry), type, data, size);
    if (!written)
        store.deleteValue(*key, text(entry));
    // commit() must stand first: with the operands swapped, a failed set would skip the commit and
    // the deletion above would never take effect.
    return store.commit() && written;
}

// Splits a path at either slash and lowers A to Z only, so spellings of one path compare equal.
// Empty parts are dropped: "\\A//b\\" gives "a", "b".
std::vector<std::wstring> keyParts(const std::wstring& path)
{
    std::vector<std::wstring> parts;
    std::wstring part;
    // The appended separator flushes the last part, which would otherwise be lost.
    for (wchar_t c : path + L"\\") {
        if (c != L'\\' && c != L'/') {
            part += (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    return parts;
}

// Copying a key onto itself or into its own subtree would never end (or,
// for a rename, delete what it just copied).
bool landsInsideSource(const std::wstring& source, const std::wstring& destination)
{
    const std::vector<std::wstring> from = keyParts(source);
    const std::vector<std::wstring> to = keyParts(destination);
    // Whole parts are compared, not characters: source "A\\B" matches destination "a/b/C", but
    // source "ab" does not match "abc". A source without parts matches every destination. The size
    // test also keeps std::equal from reading past the end of the shorter list.
    return to.size() >= from.size() && std::equal(from.begin(), from.end(), to.begin());
}

} // namespace

int sysutil::GetProfileIntW(const wchar_t* section, const wchar_t* entry, int defaultValue)
{
    const std::optional<ProfileStore::Value> value = readValue(section, entry);
    // The size test guards the four indexed reads below.
    if (!value || value->type != ProfileStore::TypeDword || value->data.size() != 4)
        return defaultValue;
    // Lowest byte first, the order WriteProfileInt stores: 44, 1, 0, 0 gives 44 + 256 = 300. The
    // top byte is widened to unsigned before its shift so that it cannot run into the sign bit of
    // an int.
    const uint32_t bits = value->data[0] | (value->data[1] << 8) | (value->data[2] << 16)
        | (static_cast<uint32_t>(value->data[3]) << 24);
    return static_cast<int>(bits);
}

std::wstring sysutil::GetProfileStringW(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue)
{
    const std::optional<ProfileStore::Value> value = readValue(section, entry);
    if (!value || !isText(value->type))
        return text(defaultValue);
    std::wstring stored = ProfileStore::unpackText(value->data);
    // A stored empty text reads the same as a missing value: both give the default.
    return stored.empty() ? text(defaultValue) : stored;
}

int sysutil::GetProfileBinary(const wchar_t* section, const wchar_t* entry, unsigned char** data,
                              unsigned long* bytes)
{
    // The outputs are cleared before the lookup, so a failed read leaves null and 0 behind.
    if (data)
        *data = nullptr;
    if (bytes)
        *bytes = 0;
    const std::optional<ProfileStore::Value> value = readValue(section, entry);
    if (!value)
        return 0;
    // The size is reported even when the value is not binary or data is null, so a non-zero size
    // does not mean success; only the return value does.
    if (bytes)
        *bytes = static_cast<unsigned long>(value->data.size());
    if (value->type != ProfileStore::TypeBinary || !data)
        return 0;
    *data = new unsigned char[value->data.size()];
    // A zero-length value still returns 1 with a non-null array that the caller must free.
    if (!value->data.empty())
        std::memcpy(*data, value->data.data(), value->data.size());
    return 1;
}

void sysutil::WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value)
{
    // Going through unsigned keeps negative values intact: -1 becomes four 0xFF bytes and reads
    // back as -1.
    const auto bits = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    writeValue(section, entry, ProfileStore::TypeDword, bytes, sizeof bytes);
}

void sysutil::WriteProfileStringW(const wchar_t* section, const wchar_t* entry, const wchar_t* value)
{
    const std::vector<uint8_t> bytes = ProfileStore::packText(text(value));
    writeValue(section, entry, ProfileStore::TypeText, bytes.data(), bytes.size());
}

int sysutil::WriteProfileBinary(const wchar_t* section, const wchar_t* entry, const unsigned char* data,
                                unsigned int bytes)
{
    return writeValue(section, entry, ProfileStore::TypeBinary, data, bytes) ? 0 : 1;
}

void sysutil::DeleteProfileValue(const wchar_t* section, const wchar_t* entry)
{
    ProfileStore store(ProfileStore::Mode::Existing);
    if (!store.isOpen() || !store.begin())
        return;
    if (const std::optional<ProfileStore::Key> key = store.openKey(ProfileStore::root(), sectionKey(section)))
        store.deleteValue(*key, text(entry));
    store.commit();
}

void sysutil::CopyProfileKey(const wchar_t* section, const wchar_t* source, const wchar_t* destination,
                             int deleteSource)
{
    ProfileStore store(ProfileStore::Mode::Existing);
    if (!store.isOpen() || !store.begin())
        return;
    // Both names are relative to the same section key, so comparing them without the section is
    // enough.
    if (landsInsideSource(text(source), text(destination)))
        return;
    const std::wstring path = sectionKey(section);
    const std::optional<ProfileStore::Key> key = store.openKey(ProfileStore::root(), path);
    if (!key)
        return;
    CopyProfileKey(store, *key, path, text(source), *key, path, text(destination));
    // The source goes only after the copy has read it, and both steps are committed together.
    if (deleteSource)
        store.deleteTree(*key, text(source));
    store.commit();
}

// A new name that differs from the old one only in the case of A to Z counts as the same key, so
// nothing changes.
void sysutil::RenameProfileKey(const wchar_t* section, const wchar_t* oldName, const wchar_t* newName)
{
    CopyProfileKey(section, oldName, newName, 1);
}

void sysutil::CopyProfileKey(ProfileStore& store, int64_t sourceParent, const std::wstring& sourceParentPath,
                             const std::wstring& sourceName, int64_t destinationParent,
                             const std::wstring& destinationParentPath, const std::wstring& destinationName)
{
    // The source is opened first, so a missing one returns before a destination key is created.
    const std::optional<ProfileStore::Key> source = store.openKey(sourceParent, sourceName);
    if (!source)
        return;
    const std::optional<ProfileStore::Key> destination = store.createKey(destinationParent, destinationName);
    if (!destination)
        return;
    for (const std::wstring& name : store.valueNames(*source)) {
        const std::optional<ProfileStore::Value> value = store.queryValue(*source, name);
        if (!value)
            continue;
        // Type and bytes pass through undecoded. When a set fails, that name is removed from the
        // destination and the walk goes on with the next value.
        if (!store.setValue(*destination, name, value->type, value->data.data(), value->data.size()))
            store.deleteValue(*destination, name);
    }
    const std::wstring sourcePath = sourceParentPath + L"\\" + sourceName;
    const std::wstring destinationPath = destinationParentPath + L"\\" + destinationName;
    for (const std::wstring& name : store.subkeyNames(*source))
        CopyProfileKey(store, *source, sourcePath, name, *destination, destinationPath, name);
}
