#pragma once

#include "utility/FileVersion.h"

#include <boost/optional.hpp>
#include <boost/uuid/uuid.hpp>

namespace kvz {

namespace version {

// The version record of the running program's file (see VersionRecord.h);
// nothing when it has none. Needs a QCoreApplication.
boost::optional<FileVersion> application();
// The version record of the utility library's own file.
boost::optional<FileVersion> dll();

} // namespace version

// A random (version 4, RFC 4122 variant) UUID.
boost::uuids::uuid randomUuid();

} // namespace kvz
