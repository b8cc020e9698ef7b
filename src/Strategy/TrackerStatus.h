#pragma once

#include <functional>

// Whether the needle and probe tracker is tracking, as the compound toggle
// needs to know. Answers false until a tracking session installs its query.
class TrackerStatus {
public:
    using Query = std::function<bool()>;

    TrackerStatus() = delete;

    static bool IsTracking();
    // An empty query goes back to answering false.
    static void SetQuery(Query query);
};
