#pragma once

#include "sysutil/UPoint.h"

class ULine {
public:
    ULine();
    ULine(const UPoint& start, const UPoint& end);
    ULine(const ULine& other);

    ULine& operator=(const ULine& other);

    UPoint start;
    UPoint end;
};
