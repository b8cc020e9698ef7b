#include "Reporting/ReportingModule.h"

HINSTANCE ReportingModule()
{
    static const HINSTANCE module = platform::resources::registerModule(L"reporting");
    return module;
}
