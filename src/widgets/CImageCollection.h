#pragma once

#include "platform/CSize.h"
#include "platform/CString.h"
#include "widgets/CollectionItem.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>

class CCollectionMessageWnd;
class CFileQueue;
namespace Gdiplus {
class Bitmap;
}

// The items of one study folder (images, cines, movies, volumes and
// research files) with their check states, store statuses and thumbnails,
// the folder's report files and the current item. An item's check state
// mirrors its membership in the export queue, when one is set.
//
// Runs on the GUI thread only and takes no lock.
class CImageCollection {
public:
    // (source path, thumbnail path, size) -> true on success.
    using CreateThumbnailFunction = boost::function<bool(CString, CString, CSize)>;

    CImageCollection();
    virtual ~CImageCollection();
    CImageCollection(const CImageCollection&) = delete;
    CImageCollection& operator=(const CImageCollection&) = delete;

    // Makes the hidden window unless it exists; true when it exists afterwards.
    bool Create() const;
    // Scans the folder (sub-folders are not entered). Items whose files are
    // still there keep their thumbnails, check states and store statuses;
    // new items take their check state from the export queue and, when
    // readStoreStatus is set, their store status from their store history.
    void LoadImages(const CString& folder, bool readStoreStatus);

    int GetCount() const;
    // Invalid indexes give empty texts, 0, false and eDcmStrNone, and change nothing.
    CString GetPath(int index) const;
    int GetImageCheck(int index) const;
    // Marks only; the export queue is left alone.
    bool SetImageCheck(int index, int check);
    // Flips the mark and queues the item's file, its side file and its data
    // folder, or takes them out of the queue.
    bool ToggleImageCheck(int index);
    eDcmStrStatus GetDcmStoreStatus(int index) const;
    int GetReportCount() const;
    CString GetReport(int index) const;
    bool SelectNextImage();
    bool SelectPrevImage();
    // The first item of exactly that path (case-sensitive).
    void RemoveImage(const CString& path);
    void RemoveImages();

    // The item's thumbnail, owned by the item: valid until the thumbnail is
    // released or replaced or the item goes. Null for an invalid index and
    // while no thumbnail is stored. Without a window the picture is made
    // here and now; with one a load starts and the picture follows with the
    // change signal, when some view shows the item.
    Gdiplus::Bitmap* GetBitmap(int index);
    // The range function of a view: called with (first, end), the items the
    // view shows, after every change of what it shows; an unchanged range
    // does nothing, a changed one starts the loads of the shown items. The
    // range starts as (0, 0) and counts while a copy of the function
    // lives; a later function of the same owner takes its place. Not to be
    // called once the collection is gone.
    std::function<void(int, int)> GetRangeFunction(const void* owner);
    // The slot hears the index of each item whose thumbnail is stored.
    boost::signals2::connection Register(std::function<void(int)> slot);

    static bool IsImageFile(const CString& path);
    // Files of more than one frame: movies, cines, volumes and research data.
    static bool IsVideoFile(const CString& path);
    // The image files of the folder, sub-folders not entered; 0 for a
    // folder that does not exist.
    static int GetImageCount(const CString& folder);
    static void setCreateThumbnailFn(CreateThumbnailFunction function);
    // A copy of the thumbnail maker in force; empty while none is set.
    static CreateThumbnailFunction getCreateThumbnailFn();

    // Not owned; while null the check states are marks only.
    CFileQueue* m_fileQueue = nullptr;
    // The current item.
    int m_selected = 0;
    std::unique_ptr<CCollectionMessageWnd> m_wnd;

private:
    bool IsValidIndex(int index) const;
    // Adds an item file (answering true, also when it is there already) or
    // a report file (false); other files are passed over.
    bool AddFile(const CString& path, bool readStoreStatus, bool check);
};
