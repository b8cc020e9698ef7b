#pragma once

#include "widgets/CResizer.h"

#include <span>

// The patient create dialog's template, held in the patient library's
// module once, and the rules by which its controls follow its size, in
// the order in which they are worked out.
void RegisterPatientCreateTemplate();
std::span<const CResizer::CBorderInfo> PatientCreateLayout();
