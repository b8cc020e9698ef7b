/*
 * Registers the patient resource module on the first call and hands out that same handle
 * afterwards.
 */
#include "Patient/PatientModule.h"

HINSTANCE PatientModule()
{
    static const HINSTANCE module = platform::resources::registerModule(L"patient");
    return module;
}
