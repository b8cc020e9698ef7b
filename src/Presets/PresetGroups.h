#pragma once

#include "Presets/CAnnotation.h"
#include "Presets/CItemGroup.h"
#include "Presets/CPictogram.h"
#include "Presets/CPreset.h"

using CAnnotationGroup = CItemGroup<CAnnotation, CAnnotation>;
using CPictogramGroup = CItemGroup<CPictogram, CPictogram>;
using CPresetGroup = CItemGroup<CPreset, CPreset>;
