#pragma once

#include <functional>

// Whether the needle and probe tracker is tracking, as the compound toggle
// needs to know: the tracking session answers, unless a query has been
// installed in its place.
class TrackerStatus {
public:
    using Query = std::function<bool()>;

    TrackerStatus() = delete;

    static bool IsTracking();
    // An empty query goes back to asking the session.
    static void SetQuery(Query query);
};
