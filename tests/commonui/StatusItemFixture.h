#pragma once

#include "platformgui/QtTestApp.h"

#include "commonui/CStatusFactory.h"
#include "commonui/IStatusItem.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <filesystem>
#include <string>

// A profile and an icon store in a scratch folder, and a redraw callback
// that counts. Icons are PNG files of a given size in one colour each.
class StatusItems : public ::testing::Test {
protected:
    StatusItems()
    {
        // Text needs Qt's font database.
        qtTestApp();
        platform::ProfileStore::setFolder(scratch.path());
        std::filesystem::create_directories(scratch.path() / "icons" / "status");
        kvzPath::setPath(kvzPath::Icons, scratch.file("icons") + L"/");
        redraws = 0;
        IStatusItem::SetStatusCallback([] { ++redraws; });
    }
    ~StatusItems() override
    {
        CStatusFactory::destroyInstance();
        IStatusItem::SetStatusCallback(nullptr);
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
    }

    void icon(const std::string& name, int width, int height, QRgb colour)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        image.save(QString::fromStdString((scratch.path() / "icons" / "status" / name).string()), "PNG");
    }
    static void setting(const wchar_t* key, int value) { sysutil::WriteProfileInt(L"Settings\\Status", key, value); }

    // The item added to the factory, kept there so the test ends it.
    template <class T>
    IStatusItem& add()
    {
        CStatusFactory::addItem(T::createInstance());
        return *CStatusFactory::getItems().back();
    }

    // Draws the item into a transparent bitmap of the given size; the width it used.
    static int draw(const IStatusItem& item, Gdiplus::Bitmap& target, const CRect& rect)
    {
        target.image().fill(Qt::transparent);
        Gdiplus::Graphics graphics(&target);
        return item.drawIcon(rect, graphics);
    }
    static QRgb at(const Gdiplus::Bitmap& bitmap, int x, int y) { return bitmap.image().pixel(x, y); }

    ScratchFolder scratch;
    static inline std::atomic<int> redraws{0};
};
