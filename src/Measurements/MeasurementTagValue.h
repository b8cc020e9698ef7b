#pragma once

#include "Measurements/CCalculation.h"

#include <vector>

class CMeasurementCollection;
class CMeasurementValue;

// The value of a measurement tag inside a formula, read from the value stack
// for the parser manager's current fetus and column. Failures are raised as
// mu::ParserError with a localized text.
namespace MeasurementTagValue {

// The parser's value recognizer: claims a token that starts with "[" up to
// the first "]" and gives the tag's value.
int recognize(const char* expression, int* position, double* value);

double evaluate(const MeasurementTag& tag);

struct Collected {
    std::vector<double> values;
    int nullCount = 0;
};

// The non-null values of the tag's tool item for the fetus, in the tag's unit
// unless that is UNIT_UNKNOWN, with the count of null ones; with joinMapIds
// also every value sharing the first match's map id.
Collected collectMeasured(const MeasurementTag& tag, int fetus, bool joinMapIds);

// The value is of the tag's tool and its item id or name is the tag's item.
bool namesItem(const CMeasurementValue& value, const MeasurementTag& tag);

// A fetus of -1 on either side matches every fetus.
bool matchesFetus(const CMeasurementValue& value, int fetus);

// The collection's calculation of that id; raises the key's text followed
// by the id when there is none.
const CCalculation& findCalculation(const CMeasurementCollection& collection, const std::wstring& id,
                                    const char* missingKey);

// Solves in the current fetus and column; a failure is raised with its text.
double solveOrRaise(const CCalculation& calculation);

} // namespace MeasurementTagValue
