#pragma once

#include <QDir>
#include <QString>
#include <boost/optional.hpp>

namespace kvz::library {

// Full path of the file of the utility library itself, with forward slashes.
boost::optional<QString> currentDllPath();
boost::optional<QDir> currentDllDir();

} // namespace kvz::library
