// The utility library's own version record; the build supplies the numbers.
#include "utility/VersionRecord.h"

KVZ_VERSION_RECORD(KVZ_UTILITY_VERSION_MAJOR, KVZ_UTILITY_VERSION_MINOR, KVZ_UTILITY_VERSION_PATCH,
                   KVZ_UTILITY_VERSION_BUILD, KVZ_UTILITY_PRODUCT_VERSION);
