#include "platform/ShellNamespace.h"

#include "platform/DriveTable.h"
#include "platform/PathString.h"
#include "platform/ShellAllocator.h"
#include "platform/Utf8.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRootElement = "/";
constexpr std::wstring_view kDesktopName = L"Desktop";
constexpr std::wstring_view kComputerName = L"Computer";

bool placeExists(const std::wstring& path)
{
    std::error_code error;
    return fs::exists(fs::path(toUtf8(path)), error);
}

bool isDriveElement(std::string_view data)
{
    return data.size() == 2 && data[1] == ':' && std::isalpha(static_cast<unsigned char>(data[0]));
}

bool isPathComponent(std::string_view data)
{
    return !data.empty() && data != "." && data != ".." && data.find('/') == std::string_view::npos
        && data.find('\0') == std::string_view::npos;
}

// Appends one element per component of a canonical path's tail.
bool appendComponents(std::string& elements, std::wstring_view tail)
{
    std::size_t begin = 0;
    while (begin < tail.size()) {
        std::size_t end = tail.find(kPathSeparator, begin);
        if (end == std::wstring_view::npos)
            end = tail.size();
        if (end > begin && !itemid::appendElement(elements, toUtf8(tail.substr(begin, end - begin))))
            return false;
        begin = end + 1;
    }
    return true;
}

std::wstring homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return fromUtf8(home);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return fromUtf8(found->pw_dir);
    return {};
}

// The text before " (E:)" in a drive's name: the last folder of its mount point.
std::wstring driveLabel(const std::wstring& root)
{
    const std::wstring trimmed = root.size() > 1 && root.back() == kPathSeparator ? root.substr(0, root.size() - 1) : root;
    const std::size_t slash = trimmed.rfind(kPathSeparator);
    return slash == std::wstring::npos || trimmed.size() == 1 ? trimmed : trimmed.substr(slash + 1);
}

std::wstring shellNameOf(LPCITEMIDLIST list, const ShellPlace& place)
{
    switch (place.kind) {
    case ShellPlace::Kind::None:
        return {};
    case ShellPlace::Kind::Desktop:
        return std::wstring(kDesktopName);
    case ShellPlace::Kind::Computer:
        return std::wstring(kComputerName);
    case ShellPlace::Kind::Drive: {
        const std::string_view letter = itemid::firstData(itemid::afterFirst(list));
        return driveLabel(place.path) + L" (" + fromUtf8(letter) + L")";
    }
    case ShellPlace::Kind::Folder:
    case ShellPlace::Kind::File:
        break;
    }
    return fromUtf8(itemid::firstData(itemid::lastElement(list)));
}

} // namespace

LPITEMIDLIST ShellNamespace::parseDisplayName(std::wstring_view path)
{
    if (isRelativePath(path))
        return nullptr;
    const std::wstring canonical = canonicalizePath(path);
    const bool belowRoot = isPathSeparator(canonical[0]);
    // What follows the root: the whole path, or what follows "E:".
    const std::wstring_view tail = std::wstring_view(canonical).substr(belowRoot ? 0 : 2);
    std::string elements;
    std::wstring place;
    if (belowRoot) {
        itemid::appendElement(elements, kRootElement);
        place = canonical;
    } else {
        Drive drive;
        if (!DriveTable::find(canonical[0], drive))
            return nullptr;
        itemid::appendElement(elements, {});
        itemid::appendElement(elements, toUtf8(std::wstring{drive.letter, L':'}));
        place = drive.root;
        place += tail.substr(std::min<std::size_t>(tail.size(), tail.find_first_not_of(kPathSeparator)));
    }
    if (!appendComponents(elements, tail) || !placeExists(place))
        return nullptr;
    return itemid::join(elements);
}

LPITEMIDLIST ShellNamespace::specialFolderLocation(int csidl)
{
    switch (csidl) {
    case CSIDL_DESKTOP:
        return itemid::join({});
    case CSIDL_DRIVES: {
        std::string computer;
        itemid::appendElement(computer, {});
        return itemid::join(computer);
    }
    case CSIDL_PROFILE: {
        const std::wstring home = homeFolder();
        return home.empty() ? nullptr : parseDisplayName(home);
    }
    default:
        return nullptr;
    }
}

ShellPlace ShellNamespace::describe(LPCITEMIDLIST list)
{
    ShellPlace place;
    if (!list)
        return place;
    if (itemid::firstSize(list) == 0) {
        place.kind = ShellPlace::Kind::Desktop;
        return place;
    }
    const std::string_view first = itemid::firstData(list);
    LPCITEMIDLIST rest = itemid::afterFirst(list);
    if (first.empty()) {
        if (itemid::firstSize(rest) == 0) {
            place.kind = ShellPlace::Kind::Computer;
            return place;
        }
        Drive drive;
        const std::string_view letter = itemid::firstData(rest);
        if (!isDriveElement(letter) || !DriveTable::find(static_cast<wchar_t>(letter[0]), drive))
            return place;
        place.kind = ShellPlace::Kind::Drive;
        place.path = drive.root;
        rest = itemid::afterFirst(rest);
    } else if (first == kRootElement) {
        place.kind = ShellPlace::Kind::Folder;
        place.path = L"/";
    } else {
        return place;
    }
    for (; itemid::firstSize(rest) != 0; rest = itemid::afterFirst(rest)) {
        const std::string_view component = itemid::firstData(rest);
        if (!isPathComponent(component))
            return {};
        if (place.path.back() != kPathSeparator)
            place.path += kPathSeparator;
        place.path += fromUtf8(component);
        place.kind = ShellPlace::Kind::Folder;
    }
    if (place.kind == ShellPlace::Kind::Folder) {
        std::error_code error;
        if (!fs::is_directory(fs::path(toUtf8(place.path)), error))
            place.kind = ShellPlace::Kind::File;
    }
    return place;
}

int ShellNamespace::compareIds(LPCITEMIDLIST first, LPCITEMIDLIST second)
{
    if (!first || !second)
        return (first != nullptr) - (second != nullptr);
    for (;; first = itemid::afterFirst(first), second = itemid::afterFirst(second)) {
        const bool firstEnds = itemid::firstSize(first) == 0;
        const bool secondEnds = itemid::firstSize(second) == 0;
        if (firstEnds || secondEnds)
            return (!firstEnds) - (!secondEnds);
        const int order = itemid::firstData(first).compare(itemid::firstData(second));
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
}

bool ShellNamespace::displayNameOf(LPCITEMIDLIST list, STRRET& name)
{
    const ShellPlace place = describe(list);
    if (place.kind == ShellPlace::Kind::None)
        return false;
    const std::wstring text = shellNameOf(list, place);
    auto* copy = static_cast<wchar_t*>(ShellAllocator::Alloc((text.size() + 1) * sizeof(wchar_t)));
    if (!copy)
        return false;
    std::wmemcpy(copy, text.c_str(), text.size() + 1);
    name.uType = STRRET_WSTR;
    name.pOleStr = copy;
    return true;
}

} // namespace platform
