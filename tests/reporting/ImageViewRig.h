#pragma once

#include "platformgui/QtTestApp.h"
#include "platform/ScratchFolder.h"

#include "Reporting/CImageViewWnd.h"
#include "foundation/KvzTString.h"
#include "platform/ProfileStore.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GuiMessagePump.h"
#include "sysutil/kvzPath.h"
#include "widgets/CCollectionMessageWnd.h"
#include "widgets/CImageCollection.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline constexpr QRgb kMovieIconColour = 0xFF2060E0;
inline constexpr QRgb kVolumeIconColour = 0xFF20C020;
inline constexpr QRgb kRawIconColour = 0xFFE0A020;

struct HostMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The data folder that came with a volume or raw-data command.
    std::wstring folder;
};

// The host's main window: records the system's messages and frees the
// folder texts it is handed, also those it never gets to handle.
class RecordingMainWindow : public CWnd {
public:
    RecordingMainWindow()
    {
        CreateEx(0, nullptr, L"main", 0, CRect(0, 0, 1024, 768), nullptr, 0);
        AfxSetMainWnd(this);
    }
    ~RecordingMainWindow() override
    {
        AfxSetMainWnd(nullptr);
        DestroyWindow();
    }
    std::vector<HostMessage> sent;

    std::vector<HostMessage> sentOf(UINT message) const
    {
        std::vector<HostMessage> out;
        for (const HostMessage& m : sent)
            if (m.message == message)
                out.push_back(m);
        return out;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_APP)
            sent.push_back({message, wParam, lParam, takeFolder(message, wParam, lParam)});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void OnDiscardedMessage(const MSG& msg) override { takeFolder(msg.message, msg.wParam, msg.lParam); }

private:
    static std::wstring takeFolder(UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != CImageViewWnd::kHostCommandMessage ||
            (wParam != CImageViewWnd::kOpenVolumeCommand && wParam != CImageViewWnd::kOpenRawDataCommand))
            return {};
        std::unique_ptr<CString> text(reinterpret_cast<CString*>(lParam));
        return text ? text->str() : std::wstring();
    }
};

// The viewer's parent, answering its layout requests as the review window does.
class LayoutParent : public CWnd {
public:
    CImageViewWnd* viewer = nullptr;
    std::vector<WPARAM> asked;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CImageViewWnd::kLayoutRequestMessage) {
            asked.push_back(wParam);
            if (viewer)
                viewer->SetLayout(static_cast<int>(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Icons in a temporary icon store, the texts of the view, a profile folder
// of its own, a recording main window and a collection to fill.
class ImageViewRig {
public:
    ImageViewRig()
    {
        pump.emplace();
        platform::ProfileStore::setFolder(scratch.path() / "profile");
        icon("misc/movie_icon_lrg.png", kMovieIconColour);
        icon("misc/volume_icon_lrg.png", kVolumeIconColour);
        icon("misc/raw_icon_lrg.png", kRawIconColour);
        kvzPath::setPath(kvzPath::Icons, (scratch.path() / "icons").wstring() + L"/");
        KvzTString::loadStringTable(scratch.write("strings.txt", "zones.thumbnail.loading=Loading\n"
                                                                 "zones.thumbnail.closemsg.touch=Tap\n"
                                                                 "zones.thumbnail.closemsg.mouse=Click anywhere to close\n"));
    }
    ~ImageViewRig()
    {
        KvzTString::unloadStringTable();
        kvzPath::setPath(kvzPath::Icons, L"");
        platform::ProfileStore::setFolder({});
    }

    // An item of that path; with a size, its thumbnail is there already in
    // one colour.
    void add(const std::wstring& path, QSize thumbnail = {}, QRgb colour = 0xFFFF0000)
    {
        CollectionItem item(CString(path), false, eDcmStrNone);
        if (thumbnail.isValid()) {
            QImage picture(thumbnail, QImage::Format_ARGB32);
            picture.fill(colour);
            item.thumbnail = GdiThumbnail(GdiThumbnail::BitmapPtr(new Gdiplus::Bitmap(picture)), nullptr);
        }
        collection.m_wnd->m_items.push_back(std::move(item));
    }
    // A file under the scratch folder, as the item paths name it.
    std::wstring file(const std::string& name, const std::string& bytes = "x") const
    {
        return scratch.write(name, bytes);
    }
    std::wstring path(const std::string& name) const { return (scratch.path() / name).wstring(); }

    // The range the viewer last reported to the collection.
    std::pair<int, int> range(const CImageViewWnd& viewer) const
    {
        const auto shown = collection.m_wnd->m_ranges.at(&viewer).lock();
        return shown ? *shown : std::pair<int, int>(-1, -1);
    }

    // Before any window.
    QApplication& app = qtTestApp();
    ScratchFolder scratch;
    std::optional<GuiMessagePump> pump;
    std::optional<RecordingMainWindow> main{std::in_place};
    CImageCollection collection;

private:
    void icon(const std::string& name, QRgb colour)
    {
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(colour);
        const std::filesystem::path file = scratch.path() / "icons" / name;
        std::filesystem::create_directories(file.parent_path());
        picture.save(QString::fromStdString(file.string()), "PNG");
    }
};
