#pragma once

#include <initializer_list>
#include <string>

namespace GeometryText {

// The numbers in fixed notation with two decimals, separated by one blank.
std::wstring fixed2(std::initializer_list<double> values);

}  // namespace GeometryText
