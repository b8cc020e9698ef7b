#pragma once

#include "variables/VariableText.h"

#include "foundation/kvzString.h"
#include "sysutil/UColor.h"
#include "sysutil/UCurve.h"
#include "sysutil/UGainCurve.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"
#include "sysutil/UScanConvert.h"
#include "sysutil/VariableTypes.h"

#include <cfloat>
#include <string>
#include <vector>

// What the store needs to know of each value type: its text form, how a text
// is read, whether it is a number (steps inside ranges, percent, nearest
// allowed values), whether it has an order (range minimum and maximum) and
// its type number (the narrow string of aliases has none of its own).
template <typename T>
struct VariableValueTraits;

// The value types of the system utilities read and write their own tagged
// texts ("[R] 2, 4, 1, 3").
template <typename T, EVariableType Type>
struct TaggedValueTraits {
    static constexpr EVariableType kType = Type;
    static constexpr bool kNumeric = false;
    static constexpr bool kOrdered = false;
    static std::wstring ToText(const T& value) { return value.ToString(); }
    static T FromText(const std::wstring& text) { return T(text); }
};

template <>
struct VariableValueTraits<UGainCurve> : TaggedValueTraits<UGainCurve, VARTYPE_GAINCURVE> {};
template <>
struct VariableValueTraits<URect> : TaggedValueTraits<URect, VARTYPE_RECTANGLE> {};
template <>
struct VariableValueTraits<UCurve> : TaggedValueTraits<UCurve, VARTYPE_CURVE> {};
template <>
struct VariableValueTraits<UColor> : TaggedValueTraits<UColor, VARTYPE_COLOR> {};
template <>
struct VariableValueTraits<UPoint> : TaggedValueTraits<UPoint, VARTYPE_POINT> {};
template <>
struct VariableValueTraits<UScanConvert> : TaggedValueTraits<UScanConvert, VARTYPE_SCANCONVERT> {};

template <>
struct VariableValueTraits<int> {
    static constexpr EVariableType kType = VARTYPE_INTEGER;
    static constexpr bool kNumeric = true;
    static constexpr bool kOrdered = true;
    static std::wstring ToText(int value) { return VariableText::FormatInt(value); }
    static int FromText(const std::wstring& text) { return VariableText::ReadInt(text); }
};

template <>
struct VariableValueTraits<float> {
    static constexpr EVariableType kType = VARTYPE_FLOAT;
    static constexpr bool kNumeric = true;
    static constexpr bool kOrdered = true;
    static std::wstring ToText(float value) { return VariableText::FormatFloat(value); }
    // Numbers beyond float keep the sign and saturate.
    static float FromText(const std::wstring& text)
    {
        const double value = VariableText::ReadNumber(text);
        if (value > FLT_MAX)
            return FLT_MAX;
        if (value < -FLT_MAX)
            return -FLT_MAX;
        return static_cast<float>(value);
    }
};

template <>
struct VariableValueTraits<std::wstring> {
    static constexpr EVariableType kType = VARTYPE_STRING;
    static constexpr bool kNumeric = false;
    static constexpr bool kOrdered = true;
    static std::wstring ToText(const std::wstring& value) { return value; }
    static std::wstring FromText(const std::wstring& text) { return text; }
};

template <>
struct VariableValueTraits<std::string> {
    static constexpr bool kNumeric = false;
    static constexpr bool kOrdered = true;
    static std::wstring ToText(const std::string& value) { return static_cast<const wchar_t*>(kvzString(value)); }
    static std::string FromText(const std::wstring& text) { return static_cast<const char*>(kvzString(text)); }
};

template <>
struct VariableValueTraits<bool> {
    static constexpr EVariableType kType = VARTYPE_BOOLEAN;
    static constexpr bool kNumeric = false;
    static constexpr bool kOrdered = false;
    static std::wstring ToText(bool value) { return value ? L"true" : L"false"; }
    static bool FromText(const std::wstring& text) { return text == L"true"; }
};

template <>
struct VariableValueTraits<std::vector<int>> {
    static constexpr EVariableType kType = VARTYPE_ARRAY;
    static constexpr bool kNumeric = false;
    static constexpr bool kOrdered = false;
    static std::wstring ToText(const std::vector<int>& value) { return VariableText::FormatIntList(value); }
    static std::vector<int> FromText(const std::wstring& text) { return VariableText::ReadIntList(text); }
};
