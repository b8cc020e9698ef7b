#pragma once

#include "platform/ResourceModules.h"

// The reporting library's resource module: its dialog templates and texts.
HINSTANCE ReportingModule();

// Registers a window class of this library once: CS_GLOBALCLASS,
// CS_PARENTDC, CS_HREDRAW and CS_VREDRAW, no cursor and the black brush.
void RegisterReportingWindowClass(const wchar_t* name);
