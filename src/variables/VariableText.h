#pragma once

#include <string>
#include <vector>

// The reading rules and text forms that variable values and range texts
// share.
namespace VariableText {

// Leading white space, an optional sign, decimal digits; 0 without digits
// ("12abc" reads 12). Values beyond int saturate.
int ReadInt(const std::wstring& text);
// The longest leading decimal number (sign, digits, point, fraction,
// exponent) after white space; 0 when the text begins with none. Values
// beyond double saturate to the largest finite double.
double ReadNumber(const std::wstring& text);
// Integers separated by ",": "1,,3" reads 1, 0, 3; "" reads nothing.
std::vector<int> ReadIntList(const std::wstring& text);

std::wstring FormatInt(int value);
// "%f": six digits after the point.
std::wstring FormatFloat(float value);
std::wstring FormatIntList(const std::vector<int>& values);

} // namespace VariableText
