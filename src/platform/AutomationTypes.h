#pragma once

#include "platform/ComBase.h"

#include <cstdint>
#include <string>

// The value kinds of the automation layer that the research servers speak:
// strings, booleans, tagged values and arrays of numbers.

// A string of the automation layer.
using BSTR = std::wstring;

// Automation's boolean: the research servers hand out 1 and 0 (not the
// layer's usual -1), so both are named here.
using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// The value kinds, with their automation numbers.
using VARTYPE = std::uint16_t;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_UI1 = 17;
// Or-ed with the element kind: an array of those elements.
inline constexpr VARTYPE VT_ARRAY = 0x2000;

// An array that is locked cannot be destroyed.
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000Du);
// Unlocking an array that is not locked.
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
