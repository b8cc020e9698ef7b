#pragma once

#include <string>

// Whether text begins with prefix, letters compared without their case (as
// a search typed by the operator matches).
bool TextBeginsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix);
