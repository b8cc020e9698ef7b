/*
 * Populates tree items on demand in two steps: the expanding notification puts a wait item under
 * the item, and the expanded notification replaces it with the real children. PopulateItem runs on
 * the GUI thread while a second thread calls DoAnimation, woken by a timer or by a changed count.
 * The two threads share the atomic counts, the stop flag and the Wakeups object, which lives from
 * StartAnimation to StopAnimation. m_hItemToPopulate links the steps: when PreExpandItem leaves it
 * null, ExpandItem does nothing.
 */
#include "widgets/CWaitingTreeCtrl.h"

#include "platform/MultimediaTimers.h"
#include "platform/gui/CImageList.h"
#include "platform/gui/ShellIcons.h"
#include "platform/gui/TreeViewWidget.h"

#include <QIcon>
#include <QPixmap>
#include <QScrollBar>

#include <condition_variable>
#include <mutex>

// The animation thread's two auto-reset wake-ups, waited for together:
// the timer's and the redraw's. Both start signalled.
struct CWaitingTreeCtrl::Wakeups {
    std::mutex mutex;
    std::condition_variable signalled;
    bool timer = true;
    bool redraw = true;

    void set(bool Wakeups::*which)
    {
        {
            std::lock_guard lock(mutex);
            this->*which = true;
        }
        signalled.notify_one();
    }
    // True for the timer's wake-up, which goes first when both are set.
    bool wait()
    {
        std::unique_lock lock(mutex);
        // The predicate is checked before sleeping, so a wake-up set earlier isn't lost. Several
        // sets of one flag before a wait merge into a single wake-up.
        signalled.wait(lock, [this] { return timer || redraw; });
        // Only one flag is cleared per call. With both set, as at the start, the first call
        // returns true and the next returns false at once.
        const bool wasTimer = timer;
        (wasTimer ? timer : redraw) = false;
        return wasTimer;
    }
};

namespace {

// The animation timer's resolution.
constexpr unsigned kTimerResolution = 5;
// Pixels between the wait icon and the wait text.
constexpr int kIconGap = 3;

} // namespace

CWaitingTreeCtrl::CWaitingTreeCtrl() = default;

CWaitingTreeCtrl::~CWaitingTreeCtrl()
{
    // Destroying a std::thread that is still joinable terminates the program, so the thread is
    // joined here if OnDestroy hasn't done it.
    StopAnimation();
}

void CWaitingTreeCtrl::SetWaitMessage(const wchar_t* text, const QImage* icon)
{
    m_sWaitMsg = text ? text : L"";
    // Only the pointer is kept, so the image must live as long as an expansion may still draw it.
    m_hIconMsg = icon;
}

int CWaitingTreeCtrl::GetPopulationCount(int* total) const
{
    if (total)
        *total = m_iItemCount;
    return m_iItemIndex;
}

void CWaitingTreeCtrl::SetPopulationCount(int total, int count)
{
    m_iItemCount = total;
    m_iItemIndex = count;
    // The wake-ups exist only during an animation; at other times the counts are just stored.
    if (m_wakeups)
        m_wakeups->set(&Wakeups::redraw);
}

void CWaitingTreeCtrl::UpdatePopulation(int count)
{
    m_iItemIndex = count;
    if (m_wakeups)
        m_wakeups->set(&Wakeups::redraw);
}

void CWaitingTreeCtrl::IncreasePopulation(int increment)
{
    m_iItemIndex += increment;
    if (m_wakeups)
        m_wakeups->set(&Wakeups::redraw);
}

void CWaitingTreeCtrl::DeleteChildren(HTREEITEM item)
{
    HTREEITEM child = item == TVI_ROOT ? GetRootItem() : GetChildItem(item);
    while (child) {
        // The sibling is fetched first because the child's handle is no use once it is deleted.
        HTREEITEM next = GetNextSiblingItem(child);
        DeleteItem(child);
        child = next;
    }
}

BOOL CWaitingTreeCtrl::OnNotifyReflect(NMHDR* header, LRESULT* result)
{
    const auto* note = reinterpret_cast<const NMTREEVIEW*>(header);
    if (header->code == TVN_ITEMEXPANDING) {
        if (note->action == TVE_EXPAND)
            PreExpandItem(note->itemNew.hItem);
        *result = 0;
        return true;
    }
    if (header->code == TVN_ITEMEXPANDED) {
        if (note->action == TVE_EXPAND)
            ExpandItem(note->itemNew.hItem);
        else if (note->action == TVE_COLLAPSE && WantsRefresh(note->itemNew.hItem))
            DeleteChildren(note->itemNew.hItem);
        *result = 0;
        return true;
    }
    return CTreeCtrl::OnNotifyReflect(header, result);
}

void CWaitingTreeCtrl::PreExpandItem(HTREEITEM item)
{
    // The root counts as filled when the tree has any top-level item; other items when they have a
    // child.
    const bool hasChildren = item == TVI_ROOT ? GetRootItem() != nullptr : !NeedsChildren(item);
    if (hasChildren) {
        if (!WantsRefresh(item)) {
            // The children stay as they are, and the null tells ExpandItem to leave them alone.
            m_hItemToPopulate = nullptr;
            return;
        }
        DeleteChildren(item);
    }
    m_hItemToPopulate = item;
    UpdateWindow();
    // Drawing stays off from here until ExpandItem turns it on again, so the two must run as a
    // pair.
    SetRedraw(false);
    m_hItemMsg = InsertItem(m_sWaitMsg.c_str(), item, TVI_LAST);
    m_iItemCount = 1;
    m_iItemIndex = 0;
}

void CWaitingTreeCtrl::ExpandItem(HTREEITEM item)
{
    if (!m_hItemToPopulate)
        return;
    if (m_bShowWaitMsg) {
        SetRedraw(true);
        EnsureVisible(m_hItemMsg);
        UpdateWindow();
    }
    // Started while the wait item still exists, because PreAnimation is handed its handle.
    StartAnimation();
    if (m_bShowWaitMsg)
        DrawUserIcon();
    SetRedraw(false);
    // Taken before the wait item is deleted, while the tree still contains it.
    TakeSnapshot();
    DeleteItem(m_hItemMsg);
    m_hItemMsg = nullptr;
    const int populated = PopulateItem(item);
    // The thread is joined before the item's state is changed and drawing resumes, so no
    // DoAnimation call overlaps those steps.
    StopAnimation();
    if (item != TVI_ROOT) {
        if (populated) {
            TVITEM mark;
            mark.mask = TVIF_HANDLE | TVIF_CHILDREN;
            mark.hItem = item;
            // A population that succeeded but found nothing sets 0, so the item is marked as
            // having no children.
            mark.cChildren = GetChildItem(item) ? 1 : 0;
            SetItem(&mark);
        } else if (!GetChildItem(item)) {
            // Expanded again next time, and populated again then.
            SetItemState(item, 0, TVIS_EXPANDEDONCE);
        }
    }
    m_bSnapshotValid = false;
    m_snapshot = QImage();
    SetRedraw(true);
    // Scrolls one child after another into view and stops once the item itself is the top row, so
    // a long list of children doesn't push their parent out of sight.
    if (item != TVI_ROOT)
        for (HTREEITEM child = GetChildItem(item); child && GetFirstVisibleItem() != item;
             child = GetNextSiblingItem(child))
            EnsureVisible(child);
    m_hItemToPopulate = nullptr;
}

void CWaitingTreeCtrl::PopulateRoot()
{
    PreExpandItem(TVI_ROOT);
    ExpandItem(TVI_ROOT);
    SetRedraw(false);
    TreeViewWidget* view = tree();
    // EnsureVisible can also scroll sideways, so the horizontal position is saved and put back
    // around it.
    const int across = view ? view->horizontalScrollBar()->value() : 0;
    EnsureVisible(GetRootItem());
    if (view)
        view->horizontalScrollBar()->setValue(across);
    SetRedraw(true);
}

void CWaitingTreeCtrl::RefreshSubItems(HTREEITEM item)
{
    // An item without children is left alone; its next expansion populates it anyway.
    if (item != TVI_ROOT && NeedsChildren(item))
        return;
    SetRedraw(false);
    // With the children gone, PreExpandItem goes straight to populating without asking
    // WantsRefresh.
    DeleteChildren(item);
    if (item == TVI_ROOT) {
        PopulateRoot();
    } else {
        PreExpandItem(item);
        ExpandItem(item);
    }
    SetRedraw(true);
}

void CWaitingTreeCtrl::StartAnimation()
{
    PreAnimation(m_hItemMsg);
    m_bStopThread = false;
    // The stop flag and the wake-ups must be ready before the thread starts, as it uses both at
    // once.
    m_wakeups = std::make_unique<Wakeups>();
    m_hThread = std::thread([this] { AnimationThread(); });
    if (m_nTimerDelay > 0) {
        Wakeups* wakeups = m_wakeups.get();
        m_nTimerID = platform::MultimediaTimers::instance().setEvent(
            m_nTimerDelay, kTimerResolution, [wakeups](unsigned) { wakeups->set(&Wakeups::timer); }, true);
    }
}

void CWaitingTreeCtrl::AnimationThread()
{
    while (!m_bStopThread) {
        const bool timerTick = m_wakeups->wait();
        // Checked again after the wait, since StopAnimation wakes the thread only to let it end.
        if (m_bStopThread)
            break;
        DoAnimation(timerTick, m_iItemCount, m_iItemIndex);
    }
}

void CWaitingTreeCtrl::StopAnimation()
{
    // Makes repeated calls harmless and runs PostAnimation just once for each start.
    if (!m_hThread.joinable())
        return;
    // The timer's callback holds a plain pointer to the wake-ups, so the timer is cancelled before
    // they are freed.
    if (m_nTimerID)
        platform::MultimediaTimers::instance().killEvent(std::exchange(m_nTimerID, 0u));
    // The flag is set before the wake-up; the other way round, the thread could wake, miss it and
    // sleep again while join waits.
    m_bStopThread = true;
    m_wakeups->set(&Wakeups::redraw);
    m_hThread.join();
    m_wakeups.reset();
    PostAnimation();
}

BOOL CWaitingTreeCtrl::GetItemImageRect(HTREEITEM item, RECT* rect) const
{
    if (!GetImageList(TVSIL_NORMAL) || !rect)
        return false;
    CRect text;
    if (!GetItemRect(item, &text, true))
        return false;
    const int size = platform::ShellIcons::kSmallIconSize;
    // With an icon size of 16, text starting at x 40 and y 10 in a row 20 high gives left 21 and
    // top 12.
    const int left = text.left - size - kIconGap;
    const int top = text.top + (text.Height() - size) / 2;
    *rect = CRect(left, top, left + size, top + size);
    return true;
}

void CWaitingTreeCtrl::DrawUserIcon()
{
    CRect place;
    if (!m_hItemMsg || !GetItemImageRect(m_hItemMsg, &place))
        return;
    // The tree draws the item's icon in that rectangle itself.
    if (QTreeWidgetItem* item = itemOf(m_hItemMsg))
        item->setIcon(0, m_hIconMsg ? QIcon(QPixmap::fromImage(*m_hIconMsg)) : QIcon());
}

void CWaitingTreeCtrl::TakeSnapshot()
{
    if (QWidget* view = widget()) {
        m_snapshot = view->grab().toImage();
        m_bSnapshotValid = true;
    }
}

void CWaitingTreeCtrl::OnDestroy()
{
    StopAnimation();
    CTreeCtrl::OnDestroy();
}
