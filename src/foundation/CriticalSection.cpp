/*
 * Leaves construction and destruction entirely to the platform lock member.
 */
#include "foundation/CriticalSection.h"

CriticalSection::CriticalSection() = default;

CriticalSection::~CriticalSection() = default;
