#pragma once

#include "utility/uData.h"

#include <QString>
#include <boost/optional.hpp>

// The extension with its leading dot; ".dat" for a value without one.
QString dataTypeFileExtension(uData type);
// Exact, case-sensitive match of the extension including its dot.
boost::optional<uData> fileExtensionDataType(const QString& extension);
