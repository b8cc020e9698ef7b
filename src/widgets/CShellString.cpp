/*
 * Holds one shell display name in the record the shell fills, and turns it into a CString on
 * request. GetPointer empties the record, keeps the item and hands the record out; the conversion
 * then reads whichever member uType names. The same tag decides what Destroy frees, so the record
 * has to be zeroed before its first use.
 */
#include "widgets/CShellString.h"

#include "platform/CodePage.h"
#include "platform/ShellAllocator.h"

#include <cstring>
#include <cwchar>
#include <string_view>

namespace {

wchar_t* duplicateShellText(const wchar_t* text)
{
    if (!text)
        return nullptr;
    // The terminator is counted in: three characters take (3 + 1) * sizeof(wchar_t) bytes.
    const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(platform::ShellAllocator::Alloc(bytes));
    if (copy)
        std::memcpy(copy, text, bytes);
    return copy;
}

// Up to the first 0 byte.
std::string_view untilNul(std::string_view bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

} // namespace

CShellString::CShellString()
{
    std::memset(&m_name, 0, sizeof m_name);
}

CShellString::CShellString(const CShellString& other) : CShellString()
{
    *this = other;
}

CShellString& CShellString::operator=(const CShellString& other)
{
    // Without this test, Destroy would release the very text that is about to be copied.
    if (this == &other)
        return *this;
    Destroy();
    m_item = other.m_item;
    // This copies the pointer of a wide name as well; the duplicate must replace it, or both
    // objects would free one block.
    std::memcpy(&m_name, &other.m_name, sizeof m_name);
    if (m_name.uType == STRRET_WSTR)
        m_name.pOleStr = duplicateShellText(other.m_name.pOleStr);
    return *this;
}

CShellString::~CShellString()
{
    Destroy();
}

STRRET* CShellString::GetPointer(LPCITEMIDLIST item, std::uint32_t type)
{
    Destroy();
    m_item = CShellPidl(item);
    m_name.uType = type;
    return &m_name;
}

CShellString::operator CString() const
{
    switch (m_name.uType) {
    case STRRET_WSTR:
        return CString(m_name.pOleStr);
    case STRRET_OFFSET:
        return offsetText();
    case STRRET_CSTR:
        return CString(platform::cp1252ToWide(untilNul(std::string_view(m_name.cStr, sizeof m_name.cStr))));
    default:
        return CString();
    }
}

CString CShellString::offsetText() const
{
    namespace itemid = platform::itemid;
    std::size_t elementStart = 0;
    for (LPCITEMIDLIST element = m_item; itemid::firstSize(element) != 0; element = itemid::afterFirst(element)) {
        const std::size_t size = itemid::firstSize(element);
        // With elements of 20 and 30 bytes, offset 24 fails 24 < 20, then passes 24 < 50 and reads
        // from byte 4 of the second element.
        if (m_name.uOffset < elementStart + size) {
            const std::string_view bytes = itemid::bytesOf(element, size).substr(m_name.uOffset - elementStart);
            return CString(platform::cp1252ToWide(untilNul(bytes)));
        }
        elementStart += size;
    }
    return CString();
}

void CShellString::Destroy()
{
    if (m_name.uType == STRRET_WSTR)
        platform::ShellAllocator::Free(m_name.pOleStr);
    std::memset(&m_name, 0, sizeof m_name);
}
