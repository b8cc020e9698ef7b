#include "imgchain/prmsFilterBxIq.h"

// Out of line so that the string's code lives in the library, not in every
// caller.
prmsFilterBxIq::prmsFilterBxIq() = default;
prmsFilterBxIq::prmsFilterBxIq(const prmsFilterBxIq&) = default;
prmsFilterBxIq& prmsFilterBxIq::operator=(const prmsFilterBxIq&) = default;
prmsFilterBxIq::~prmsFilterBxIq() = default;
