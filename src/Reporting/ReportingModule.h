#pragma once

#include "platform/ResourceModules.h"

// The reporting library's resource module: its dialog templates and texts.
HINSTANCE ReportingModule();
