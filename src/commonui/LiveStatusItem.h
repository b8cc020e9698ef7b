#pragma once

#include "commonui/IStatusItem.h"

#include <mutex>
#include <shared_mutex>

// The status item classes keep one live instance each: the latest made.
// Their static setters act on it from any thread and do nothing while none
// lives; an item is not deleted while a setter is using it.
template <class T>
class LiveStatusItem : public IStatusItem {
protected:
    // The live instance, kept alive while this is held; never nest two.
    class Live {
    public:
        Live() : m_guard(s_lock), m_item(s_live ? static_cast<T*>(s_live) : nullptr) {}
        T* operator->() const { return m_item; }
        T* get() const { return m_item; }
        explicit operator bool() const { return m_item != nullptr; }

    private:
        std::shared_lock<std::shared_mutex> m_guard;
        T* m_item;
    };

    LiveStatusItem()
    {
        std::unique_lock<std::shared_mutex> guard(s_lock);
        s_live = this;
    }
    ~LiveStatusItem() override { retire(); }

    // Every item's destructor calls this first, so no setter reaches the
    // item once its own parts start going. An older instance going away
    // leaves the newer one live.
    void retire()
    {
        std::unique_lock<std::shared_mutex> guard(s_lock);
        if (s_live == this)
            s_live = nullptr;
    }

    void issueUpdate() const override { IssueStatusUpdate(); }

    static Live live() { return Live(); }

private:
    static inline std::shared_mutex s_lock;
    static inline LiveStatusItem* s_live = nullptr;
};
