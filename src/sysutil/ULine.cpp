#include "sysutil/ULine.h"

ULine::ULine() = default;
ULine::ULine(const UPoint& start_, const UPoint& end_) : start(start_), end(end_) {}
ULine::ULine(const ULine& other) = default;
ULine& ULine::operator=(const ULine& other) = default;
