#pragma once

#include <string>

// The monitor name descriptors (tag 0xFC) of an EDID base block, appended in
// order, each its first 12 text bytes up to a zero byte; the line feed and
// padding spaces stay. False, with `name` untouched, for fewer than 127
// bytes; false with `name` empty when no descriptor is a name.
bool GetEdidMonitorName(const unsigned char* edid, unsigned int size, std::string& name);
