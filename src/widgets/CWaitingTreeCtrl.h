#pragma once

#include "platform/gui/CTreeCtrl.h"

#include <QImage>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

// A tree that fills an item's children only when the item is expanded
// (PopulateItem). While that runs on the GUI thread a wait item ("Loading..."
// and an optional icon) shows under the expanding item, the tree's picture
// is frozen, and an animation thread calls DoAnimation on every timer tick
// and progress update, for derived trees that draw progress.
class CWaitingTreeCtrl : public CTreeCtrl {
public:
    CWaitingTreeCtrl();
    ~CWaitingTreeCtrl() override;

    // The icon belongs to the caller; null shows none.
    void SetWaitMessage(const wchar_t* text, const QImage* icon = nullptr);
    // The wait item is scrolled into view and drawn before population.
    void ShowWaitMessage() { m_bShowWaitMsg = true; }
    // The current count, and the total through the pointer.
    int GetPopulationCount(int* total = nullptr) const;
    // Populates the item again (the whole tree for TVI_ROOT).
    void RefreshSubItems(HTREEITEM item);
    BOOL NeedsChildren(HTREEITEM item) const { return GetChildItem(item) == nullptr; }
    void DeleteChildren(HTREEITEM item);

    // The text and icon shown while an item is populated.
    const std::wstring& waitText() const { return m_sWaitMsg; }

protected:
    virtual void PreAnimation(HTREEITEM waitItem) { (void)waitItem; }
    // On the animation thread: timerTick is true for a timer wake-up.
    virtual void DoAnimation(bool timerTick, int total, int count) { (void)timerTick, (void)total, (void)count; }
    virtual void PostAnimation() {}
    virtual BOOL WantsRefresh(HTREEITEM item) { (void)item; return false; }
    // Fills the item's children; non-zero for a result that holds.
    virtual int PopulateItem(HTREEITEM item) = 0;

    // 0: no timer.
    void SetAnimationDelay(unsigned milliseconds) { m_nTimerDelay = milliseconds; }
    void SetPopulationCount(int total, int count);
    void UpdatePopulation(int count);
    void IncreasePopulation(int increment = 1);
    void PopulateRoot();
    // The rectangle of the item's image: left of its text by the small icon
    // width and 3 pixels. False without a normal image list.
    BOOL GetItemImageRect(HTREEITEM item, RECT* rect) const;

    BOOL OnNotifyReflect(NMHDR* header, LRESULT* result) override;
    void OnDestroy() override;

private:
    struct Wakeups;

    void PreExpandItem(HTREEITEM item);
    void ExpandItem(HTREEITEM item);
    void StartAnimation();
    void StopAnimation();
    void AnimationThread();
    void DrawUserIcon();
    void TakeSnapshot();

    std::thread m_hThread;
    std::unique_ptr<Wakeups> m_wakeups;
    std::atomic<bool> m_bStopThread{false};
    bool m_bSnapshotValid = false;
    QImage m_snapshot;
    unsigned m_nTimerID = 0;
    unsigned m_nTimerDelay = 0;
    std::wstring m_sWaitMsg = L"Loading...";
    const QImage* m_hIconMsg = nullptr;
    bool m_bShowWaitMsg = false;
    // Written by the GUI thread, read by the animation thread.
    std::atomic<int> m_iItemCount{0};
    std::atomic<int> m_iItemIndex{0};
    HTREEITEM m_hItemMsg = nullptr;
    HTREEITEM m_hItemToPopulate = nullptr;
};
