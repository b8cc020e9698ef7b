#pragma once

// The profile section of the measurement settings.
inline constexpr const wchar_t* kMeasurementSettings = L"Settings\\Measurements";
