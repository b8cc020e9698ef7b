#pragma once

#include "platform/ResourceModules.h"

// The patient library's resource module: its dialog templates and texts.
HINSTANCE PatientModule();
