#pragma once

#include "platform/ResourceModules.h"

// The zones library's dialog templates, put into its resource module once.
void RegisterZoneDialogTemplates(HINSTANCE module);
