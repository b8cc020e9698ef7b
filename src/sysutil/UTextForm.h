#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reading the short text forms of the value types ("[P] 3, 4"). Each reader
// finds its tag and then the members after the commas; the quirks of the
// rule (a missing comma reads from the start of the text) are kept because
// stored variable texts depend on them.
namespace UTextForm {

// The integer at the start of text as the C runtime's _wtoi reads it:
// leading white space, an optional sign, digits; 0 without digits. Values
// beyond the int range saturate.
int toInt(const wchar_t* text);
int toInt(const std::wstring& text);

// The count members that follow tag in text, or an empty vector when the
// tag is not in the text.
std::vector<int> readMembers(const std::wstring& text, const wchar_t* tag, std::size_t count);

}  // namespace UTextForm
