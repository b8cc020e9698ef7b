#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <string>

// Text conversions at the boundary to the validating parser, whose strings
// are UTF-16 while ours are wide (UTF-32 on this platform).
namespace kvzxml {

std::u16string toXml(const wchar_t* text); // null gives ""
std::u16string toXml(const std::wstring& text);
std::wstring fromXml(const XMLCh* text); // null gives ""

// A zero-terminated parser string in the parser's own form.
class XStr {
public:
    explicit XStr(const wchar_t* text) : m_text(toXml(text)) {}
    explicit XStr(const std::wstring& text) : m_text(toXml(text)) {}
    const XMLCh* get() const { return m_text.c_str(); }

private:
    std::u16string m_text;
};

// Whether text, with its terminator, fits a copy buffer of size characters:
// the caller's buffer of the buffer forms, or kCopyLimit for the values-only
// form of kvzXMLNode::getAttributes. Names and values are compared whole.
inline constexpr std::size_t kCopyLimit = 200;
bool fitsCopy(const std::wstring& text, std::size_t size = kCopyLimit);

// Copies text into buffer when it fits (terminator included).
bool copyOut(const std::wstring& text, wchar_t* buffer, std::size_t size);

// Numbers as the C runtime reads them: 0 for a text that is not a number.
int toInt(const std::wstring& text);
double toDouble(const std::wstring& text);

// Decimal text of value; "%f" for decimals -1 (or below), else that many
// decimals.
std::wstring formatInt(int value);
std::wstring formatDouble(double value, int decimals);

} // namespace kvzxml
