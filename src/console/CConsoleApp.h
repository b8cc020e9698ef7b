#pragma once

#include "platform/gui/CWinApp.h"

// The console library's application object: one instance, started when the
// library loads. It adds no work of its own.
class CConsoleApp : public CWinApp {
public:
    CConsoleApp() = default;
};
