#pragma once

#include "foundation/CEntity.h"
#include "foundation/kvzXMLNode.h"

#include <string>

#include <charconv>

// One set of attribute reads and writes over both element handles, so that a
// reader or writer serves package files (cursor) and study records (entity)
// alike. Reads on a handle without an element give the default.
namespace MeasurementXml {

inline bool isElement(const kvzXMLNode& node) { return node.isValid(); }
inline bool isElement(const CEntity& entity) { return entity.IsValid() != 0; }

inline std::wstring text(const kvzXMLNode& node, const wchar_t* name, const std::wstring& defaultValue)
{
    return node.getAttribute(name, defaultValue.c_str());
}
inline std::wstring text(const CEntity& entity, const wchar_t* name, const std::wstring& defaultValue)
{
    return entity.GetAttribute(name, defaultValue.c_str());
}

inline int integer(const kvzXMLNode& node, const wchar_t* name, int defaultValue)
{
    return node.getAttributeInt(name, defaultValue);
}
inline int integer(const CEntity& entity, const wchar_t* name, int defaultValue)
{
    return entity.GetAttributeInt(name, defaultValue);
}

// Numbers are written and read in the C locale whatever the process's
// locale: a file written under one locale must read the same under another.
// The shortest text that reads back to the same double is written.
inline std::wstring numberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::wstring(buffer, result.ptr);
}

// The leading number of the text; the default when it starts with none.
inline double parseNumber(const std::wstring& text, double defaultValue)
{
    std::string narrow;
    std::size_t start = text.find_first_not_of(L" \t");
    if (start == std::wstring::npos)
        return defaultValue;
    if (text[start] == L'+')
        ++start;
    for (std::size_t i = start; i < text.size() && text[i] < 0x80; ++i)
        narrow.push_back(static_cast<char>(text[i]));
    double value = defaultValue;
    const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    return result.ec == std::errc() ? value : defaultValue;
}

template <typename Element>
double number(const Element& element, const wchar_t* name, double defaultValue)
{
    return parseNumber(text(element, name, L""), defaultValue);
}

// Flags written as integers: most read "not 0", a few only "exactly 1".
template <typename Element>
bool flag(const Element& element, const wchar_t* name, int defaultValue)
{
    return integer(element, name, defaultValue) != 0;
}
template <typename Element>
bool exactlyOne(const Element& element, const wchar_t* name, int defaultValue)
{
    return integer(element, name, defaultValue) == 1;
}

inline void write(kvzXMLNode& node, const wchar_t* name, const std::wstring& value)
{
    node.setAttribute(name, value.c_str());
}
inline void write(CEntity& entity, const wchar_t* name, const std::wstring& value)
{
    entity.SetAttribute(name, value.c_str());
}
inline void write(kvzXMLNode& node, const wchar_t* name, int value) { node.setAttributeInt(name, value); }
inline void write(CEntity& entity, const wchar_t* name, int value) { entity.SetAttribute(name, value); }

// Calls visit for every child element in document order.
template <typename Visit>
void forEachChild(const kvzXMLNode& node, Visit&& visit)
{
    if (!node.isValid())
        return;
    for (kvzXMLNode child = node.getFirstChild(); child.isValid(); ++child)
        visit(child);
}
template <typename Visit>
void forEachChild(const CEntity& entity, Visit&& visit)
{
    if (!entity.IsValid())
        return;
    CEntity child = entity.GetFirstChildEntity();
    if (!child.IsValid())
        return;
    do
        visit(static_cast<const CEntity&>(child));
    while (child.GetNextSiblingEntity());
}

} // namespace MeasurementXml
