#pragma once

#include "Measurements/CCalculation.h"

class CMeasurementValue;

// The value of a measurement tag inside a formula, read from the value stack
// for the parser manager's current fetus and column. Failures are raised as
// mu::ParserError with a localized text.
namespace MeasurementTagValue {

// The parser's value recognizer: claims a token that starts with "[" up to
// the first "]" and gives the tag's value.
int recognize(const char* expression, int* position, double* value);

double evaluate(const MeasurementTag& tag);

// A fetus of -1 on either side matches every fetus.
bool matchesFetus(const CMeasurementValue& value, int fetus);

} // namespace MeasurementTagValue
