// The working copies of an export: conversion to another picture format and
// blanking of the regions that show patient data.
#include "widgets/CFileQueue.h"

#include "commonui/ImageFile.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/FileName.h"
#include "platform/Utf8.h"
#include "platform/gui/GdiplusGraphics.h"
#include "widgets/CThumbNailer.h"
#include "widgets/FilePaths.h"

#include <filesystem>
#include <mutex>

namespace {

// An output format: the extension without its dot, as ConversionNeeded compares it, and the value
// that GetCompression turns into an encoder.
struct ConversionTarget {
    const wchar_t* extension;
    CompressionType format;
};

// Codes 1 to 4. Code 4's format is never used: the DICOM store writes that file.
const ConversionTarget* conversionTarget(int code)
{
    static const ConversionTarget targets[] = {
        {L"jpg", CT_JPEG},
        {L"bmp", CT_BMP},
        {L"gif", CT_GIF},
        {L"dcm", CT_PNG},
    };
    // Code 2 gives targets[1], the bitmap entry. Code 0 and anything above 4 give null, which
    // ConversionNeeded reads as no conversion.
    return code >= 1 && code <= 4 ? &targets[code - 1] : nullptr;
}

// The encoder that the file name's extension names; PNG for an extension
// that names no format we write.
Gdiplus::CLSID encoderForName(const CString& path)
{
    const CString extension = CThumbNailer::GetExtension(widgetspath::fileName(path));
    const wchar_t* mime = L"image/png";
    if (extension == L"jpg" || extension == L"jpeg" || extension == L"jpe")
        mime = L"image/jpeg";
    else if (extension == L"bmp")
        mime = L"image/bmp";
    else if (extension == L"gif")
        mime = L"image/gif";
    else if (extension == L"tif" || extension == L"tiff")
        mime = L"image/tiff";
    Gdiplus::CLSID encoder;
    GetEncoderClsid(mime, &encoder);
    return encoder;
}

bool copyOver(const CString& source, const CString& target)
{
    // An earlier file of that name is replaced, and a failure is reported through the error code
    // instead of an exception.
    std::error_code failed;
    std::filesystem::copy_file(platform::toPath(source.str()),
                               platform::toPath(target.str()),
                               std::filesystem::copy_options::overwrite_existing, failed);
    return !failed;
}

// The blanked file sits beside the working copy: image.png gives imagec.png.
CString blankedPath(const CString& workingCopy)
{
    const int length = workingCopy.GetLength();
    return workingCopy.Left(length - 4) + L"c" + workingCopy.Right(4);
}

// A full-screen capture was taken at the screen origin of an image of its
// own size; its regions were recorded at that of the imaging area.
CPoint regionOffset(const kvzXMLNode& root, const kvzXMLNode& zones, const Gdiplus::Bitmap& bitmap)
{
    // Only a full-screen capture without an "offset" attribute needs its regions moved.
    if (zones.hasAttribute(L"offset") || root.getIntChild(L"fullscreen", 0) == 0)
        return CPoint(0, 0);
    const CPoint imaging = utilsOrvena::CalculateSystemOrigin(CSize(-1, -1));
    const CPoint own = utilsOrvena::CalculateSystemOrigin(
        CSize(static_cast<int>(bitmap.GetWidth()), static_cast<int>(bitmap.GetHeight())));
    // With the imaging area at (100, 50) and the image's own origin at (0, 0), a region recorded
    // at xpos 20 is painted at 120.
    return CPoint(imaging.x - own.x, imaging.y - own.y);
}

// Paints every region of zones opaque black. A value a region leaves out
// is the previous region's.
Gdiplus::Status fillRegions(Gdiplus::Bitmap& bitmap, const kvzXMLNode& root, const kvzXMLNode& zones)
{
    const CPoint offset = regionOffset(root, zones, bitmap);
    Gdiplus::Graphics graphics(&bitmap);
    const Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000u));
    // These live outside the loop so that a region can inherit from the one before. Without an
    // offset, a first region of 10, 10, 100, 20 followed by one that gives only ypos 50 paints the
    // second at 10, 50, 100, 20.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    for (kvzXMLNode region = zones.getFirstChild(); region.isValid(); ++region) {
        // xpos and ypos are read into a separate variable because the offset must be added to new
        // values only; an inherited x or y already contains it.
        int value = 0;
        if (region.getInt(L"xpos", value))
            x = value + offset.x;
        if (region.getInt(L"ypos", value))
            y = value + offset.y;
        region.getInt(L"width", width);
        region.getInt(L"height", height);
        const Gdiplus::Status status = graphics.FillRectangle(&black, Gdiplus::Rect{x, y, width, height});
        // Stopping here lets PrivatizeImage refuse the picture instead of saving it partly
        // blanked.
        if (status != Gdiplus::Ok)
            return status;
    }
    return Gdiplus::Ok;
}

// A function-local static is created on first use, in a thread-safe way, so the order of static
// initialisation does not matter.
std::mutex& dicomStoreMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The reference is to shared state: both callers hold dicomStoreMutex while they use it.
CFileQueue::DicomStoreCallback& installedDicomStore()
{
    static CFileQueue::DicomStoreCallback callback;
    return callback;
}

} // namespace

void CFileQueue::SetDicomStoreCallback(DicomStoreCallback callback)
{
    std::lock_guard<std::mutex> lock(dicomStoreMutex());
    installedDicomStore() = std::move(callback);
}

CFileQueue::DicomStoreCallback CFileQueue::DcmStoreCallback()
{
    std::lock_guard<std::mutex> lock(dicomStoreMutex());
    // The callback is copied under the lock and called after it is released, so a long store does
    // not block SetDicomStoreCallback, and a replacement does not disturb a call in progress.
    return installedDicomStore();
}

int CFileQueue::ConversionNeeded(int code, const CString& extension)
{
    const ConversionTarget* target = conversionTarget(code);
    // The extension is compared as plain text. Code 1 needs no conversion for "jpg" but does for
    // "png", and also for "jpeg".
    return target && !(extension == target->extension) ? 1 : 0;
}

// Works in a fixed order on a copy: copy, blank, convert. With privacy set and code 1, a source
// scan.png that has regions becomes scan.png in destFolder, then scanc.png, then scanc.jpg, and
// the last path is recorded and returned.
CString CFileQueue::ConvertImage(const CString& source, const CString& destFolder, int code, int privacy, bool* failed)
{
    bool ignored = false;
    // Binding to a local when the caller passes null lets the code below set the flag without a
    // test. It is cleared at once, so a value left from an earlier call does not survive.
    bool& failure = failed ? *failed : ignored;
    failure = false;
    const bool needed = ConversionNeeded(code, CThumbNailer::GetExtension(source)) != 0;
    if (source.IsEmpty() || (privacy == 0 && !needed))
        return {};
    // Linux file names keep their case: the folder is used as given.
    CString workingCopy = widgetspath::withSeparator(destFolder) + widgetspath::fileName(source);
    if (!copyOver(source, workingCopy)) {
        failure = true;
        return {};
    }
    if (privacy != 0) {
        // PrivatizeImage changes workingCopy on success, so the plain copy's path has to be kept
        // for the deletion.
        const CString plainCopy = workingCopy;
        const Blanking blanking = PrivatizeImage(source, workingCopy);
        // An unblanked copy must never stand in for a blanked one.
        if (blanking != Blanking::NothingToBlank)
            widgetspath::removeFile(plainCopy);
        if (blanking == Blanking::Failed) {
            failure = true;
            return {};
        }
    }
    if (needed && code == 4) {
        // Calling an empty std::function would throw, so the store runs only when one is
        // installed. Code 4 does not reach ConvertCopy either way.
        if (const DicomStoreCallback store = DcmStoreCallback()) {
            const CString target = widgetspath::replaceExtension(workingCopy, L".dcm");
            store(source, target, privacy != 0, workingCopy);
            workingCopy = target;
        }
    } else if (needed && !ConvertCopy(workingCopy, code)) {
        failure = true;
    }
    // A copy whose conversion failed is recorded too, so that RemoveConvertedFiles deletes it
    // later.
    m_converted.insert(workingCopy);
    return workingCopy;
}

bool CFileQueue::ConvertCopy(CString& workingCopy, int code)
{
    // Not null here: ConvertImage calls this only when ConversionNeeded found a target for the
    // code.
    const ConversionTarget* target = conversionTarget(code);
    const CString converted = widgetspath::replaceExtension(workingCopy, (L"." + CString(target->extension)).str().c_str());
    {
        // The inner block ends the picture's life, and with it its hold on the file, before the
        // working copy is deleted.
        const Gdiplus::Bitmap picture(workingCopy.str());
        if (picture.GetLastStatus() != Gdiplus::Ok)
            return false;
        const Gdiplus::CLSID encoder = GetCompression(target->format);
        if (picture.Save(converted.str(), &encoder) != Gdiplus::Ok) {
            // A failed save may leave a partial file behind.
            widgetspath::removeFile(converted);
            return false;
        }
    }
    // If both names are equal, this file is the conversion's result and must stay.
    if (!(converted == workingCopy))
        widgetspath::removeFile(workingCopy);
    workingCopy = converted;
    return true;
}

CFileQueue::Blanking CFileQueue::PrivatizeImage(CString source, CString& workingCopy)
{
    kvzXMLFile description;
    // The description belongs to the source, not to the copy. Without one, or without a root
    // element, no regions are known and the plain copy goes on.
    if (!description.open(utilsOrvena::GetObjectPath(source).str(), true))
        return Blanking::NothingToBlank;
    const kvzXMLNode root = description.getRootElement();
    if (!root.isValid())
        return Blanking::NothingToBlank;
    const kvzXMLNode zones = root.getChildByName(L"zones", false);
    // A picture with regions to blank that cannot be blanked must not go out.
    const Blanking failure =
        zones.isValid() && zones.getChildCount() > 0 ? Blanking::Failed : Blanking::NothingToBlank;

    // Declared before the lock, so that what the lock refers to is still held when the lock is
    // released.
    auto access = CSyncedFileAdmin::GetAccess(workingCopy.str());
    CriticalSectionLock lock(*access);
    Gdiplus::Bitmap bitmap(workingCopy.str());
    if (bitmap.GetLastStatus() != Gdiplus::Ok)
        return failure;
    // GDI+ cannot save a picture over the file it was loaded from, so the result needs a name of
    // its own.
    const CString blanked = blankedPath(workingCopy);
    // Without zones nothing is painted, but the picture is still saved under the new name and
    // reported as Blanked.
    Gdiplus::Status status = zones.isValid() ? fillRegions(bitmap, root, zones) : Gdiplus::Ok;
    if (status == Gdiplus::Ok) {
        const Gdiplus::CLSID encoder = encoderForName(blanked);
        status = bitmap.Save(blanked.str(), &encoder);
    }
    if (status != Gdiplus::Ok) {
        widgetspath::removeFile(blanked);
        return failure;
    }
    workingCopy = blanked;
    return Blanking::Blanked;
}
