#pragma once

#include "utility/uData.h"

#include <QString>
#include <boost/optional.hpp>
#include <vector>

// Throws std::logic_error for a value without a name (0, a mask, an unnamed bit).
QString uDataToString(uData type);
boost::optional<uData> uDataFromString(const QString& name);
// The named types in ascending numeric order.
std::vector<uData> uDataList();
