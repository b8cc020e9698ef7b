/*
 * Appends texts and hands out references to them, with the index checked on every access.
 */
#include "platform/CStringArray.h"

#include <stdexcept>

int CStringArray::Add(const CString& text)
{
    m_items.push_back(text);
    return GetSize() - 1;
}

const CString& CStringArray::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        throw std::out_of_range("CStringArray index");
    return m_items[static_cast<std::size_t>(index)];
}

CString& CStringArray::ElementAt(int index)
{
    // Reuses the range check in GetAt; casting const away is valid because this object is not
    // const.
    return const_cast<CString&>(static_cast<const CStringArray&>(*this).GetAt(index));
}
