/*
 * Defines the process-wide compression value, which starts at 0.
 */
#include "elasto/CElasto.h"

std::atomic<int> CElasto::m_compression{0};
