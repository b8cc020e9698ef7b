#pragma once

namespace mu {
class Parser;
}

// The measurement library's own formula functions, each taking one text
// argument: CGA, EFW, Count, SimpBiPlane and FollicleVol. Failures are raised
// as mu::ParserError with a localized text.
namespace FormulaFunctions {

void define(mu::Parser& parser);

double CGA(const char* text);
double EFW(const char* text);
double Count(const char* text);
double SimpBiPlane(const char* text);
double FollicleVol(const char* text);

} // namespace FormulaFunctions
