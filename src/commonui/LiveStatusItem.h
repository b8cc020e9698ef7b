#pragma once

#include "commonui/IStatusItem.h"

#include <atomic>

// The status item classes keep one live instance each: the latest made.
// Their static setters act on it and do nothing while none lives.
template <class T>
class LiveStatusItem : public IStatusItem {
protected:
    LiveStatusItem() { s_live = this; }
    ~LiveStatusItem() override
    {
        // An older instance going away leaves the newer one live.
        LiveStatusItem* self = this;
        s_live.compare_exchange_strong(self, nullptr);
    }

    void issueUpdate() const override { IssueStatusUpdate(); }

    // Cast only once the instance is whole: never inside the constructor.
    static T* live() { return static_cast<T*>(s_live.load()); }

private:
    static inline std::atomic<LiveStatusItem*> s_live{nullptr};
};
