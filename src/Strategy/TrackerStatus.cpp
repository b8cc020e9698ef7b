#include "Strategy/TrackerStatus.h"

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
    return query ? query() : false;
}

void TrackerStatus::SetQuery(Query query)
{
    Installed() = std::move(query);
}
