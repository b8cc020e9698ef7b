#include "imgchain/prmsRFIQ.h"

// Out of line so that the vectors' code lives in the library, not in every
// caller.
prmsRFIQ::prmsRFIQ() = default;
prmsRFIQ::prmsRFIQ(const prmsRFIQ&) = default;
prmsRFIQ& prmsRFIQ::operator=(const prmsRFIQ&) = default;
prmsRFIQ::~prmsRFIQ() = default;
