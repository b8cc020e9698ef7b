#pragma once

#include "platformgui/QtTestApp.h"

// Whether the program's virtual display runs; the tests skip without it.
bool displayTestsCanRun();

#define SKIP_WITHOUT_DISPLAY()                                                                                         \
    if (!displayTestsCanRun())                                                                                         \
    GTEST_SKIP() << "Xvfb is needed"

// Pages and frames take a while under the sanitizers.
inline constexpr int kDisplayWaitMilliseconds = 20000;
