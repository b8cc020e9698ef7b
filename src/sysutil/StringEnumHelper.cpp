#include "sysutil/StringEnumHelper.h"

#include <cstdint>

bool StringEnumHelper::NameLess::operator()(const wchar_t* a, const wchar_t* b) const
{
    for (;; ++a, ++b) {
        const auto ca = static_cast<uint32_t>(*a);
        const auto cb = static_cast<uint32_t>(*b);
        if (ca != cb)
            return ca < cb;
        if (ca == 0)
            return false;
    }
}

void StringEnumHelper::AddEnumValue(const wchar_t* name, int value)
{
    if (!name)
        return;
    m_byName[name] = value;
    m_byValue[value] = name;
}

int StringEnumHelper::MapName(const wchar_t* name) const
{
    if (!name)
        return -1;
    auto it = m_byName.find(name);
    return it == m_byName.end() ? -1 : it->second;
}

const wchar_t* StringEnumHelper::MapValue(int value) const
{
    static const wchar_t kEmpty[] = L"";
    auto it = m_byValue.find(value);
    return it == m_byValue.end() ? kEmpty : it->second;
}

void StringEnumHelper::FillStringArray(std::vector<const wchar_t*>& names) const
{
    names.clear();
    names.reserve(m_byName.size());
    for (const auto& [name, value] : m_byName)
        names.push_back(name);
}
