#include "Strategy/TrackerStatus.h"

#include "gps/GPS.h"

#include <utility>

namespace {

TrackerStatus::Query& Installed()
{
    static TrackerStatus::Query query;
    return query;
}

} // namespace

bool TrackerStatus::IsTracking()
{
    const Query& query = Installed();
    if (query)
        return query();
    return kvz::gps::Dll::getInstance(true)->IsTracking();
}

void TrackerStatus::SetQuery(Query query)
{
    Installed() = std::move(query);
}
