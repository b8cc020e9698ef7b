#pragma once

#include "sysutil/kvzLogger.h"

// One log line of the console library, tagged with its call site.
#define CONSOLE_LOG(level) kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::level, 0)
