/*
 * Turns the bytes of a file or resource into a picture and draws it at sizes worked out from its
 * physical dimensions. Both Load forms drop the old picture first and end in LoadFromBuffer, which
 * alone sets m_picture, so after a failed load nothing is loaded. The Draw overloads just settle
 * position and size and leave the rest to render.
 */
#include "widgets/CPicture.h"

#include "platform/ResourceModules.h"
#include "platform/gui/CDC.h"
#include "platform/gui/OlePicture.h"
#include "platform/Utf8.h"

#include <QFile>
#include <QString>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int kHimetricPerInch = 2540;

// HIMETRIC to pixels, rounded as the platform's MulDiv rounds.
int himetricToPixels(long himetric, int pixelsPerInch)
{
    // For example, 1000 HIMETRIC at 96 pixels per inch is 37.8, which gives 38 pixels.
    return static_cast<int>(std::lround(static_cast<double>(himetric) * pixelsPerInch / kHimetricPerInch));
}

// The host program's resource of that type and name in Qt's resource system.
QString resourcePath(const wchar_t* name, const wchar_t* type)
{
    const std::wstring root = platform::resources::resourceRoot(platform::resources::mainModule());
    return QString::fromStdWString(root + type + L"/" + name);
}

} // namespace

CPicture::~CPicture()
{
    UnLoad();
}

bool CPicture::Load(CString path)
{
    UnLoad();
    if (m_picture)
        return false;
    std::ifstream file(platform::toUtf8(path.str()), std::ios::binary);
    if (!file)
        return false;
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration. An empty file gives no bytes, which LoadFromBuffer refuses.
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return LoadFromBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

bool CPicture::Load(CString type, CString name)
{
    UnLoad();
    if (m_picture)
        return false;
    int size = 0;
    // Asked twice: without a buffer for the length, then with a buffer of that length for the
    // content.
    if (!GetResource(name, type, nullptr, size) || size <= 0)
        return false;
    std::vector<BYTE> bytes(static_cast<std::size_t>(size));
    if (!GetResource(name, type, bytes.data(), size))
        return false;
    return LoadFromBuffer(bytes.data(), size);
}

BOOL CPicture::IsValid() const
{
    return m_picture != nullptr;
}

CSize CPicture::GetSize(CDC* dc) const
{
    if (!m_picture || !dc)
        return CSize(0, 0);
    // Each side uses its own resolution, as a device may differ between the two directions.
    return CSize(himetricToPixels(m_picture->widthHimetric(), dc->GetDeviceCaps(LOGPIXELSX)),
                 himetricToPixels(m_picture->heightHimetric(), dc->GetDeviceCaps(LOGPIXELSY)));
}

bool CPicture::Draw(CDC* dc) const
{
    return Draw(dc, CPoint(0, 0));
}

bool CPicture::Draw(CDC* dc, double scale) const
{
    return Draw(dc, CPoint(0, 0), scale);
}

bool CPicture::Draw(CDC* dc, CPoint at) const
{
    return render(dc, at, GetSize(dc));
}

bool CPicture::Draw(CDC* dc, CPoint at, double scale) const
{
    const CSize natural = GetSize(dc);
    // A natural width of 33 at scale 0.5 gives 16. With nothing loaded the size is (0, 0) and
    // render returns false.
    return render(dc, at, CSize(static_cast<int>(natural.cx * scale), static_cast<int>(natural.cy * scale)));
}

bool CPicture::Draw(CDC* dc, CPoint at, CSize size) const
{
    return render(dc, at, size);
}

bool CPicture::render(CDC* dc, CPoint at, CSize size) const
{
    if (!m_picture || !dc)
        return false;
    const long width = m_picture->widthHimetric();
    const long height = m_picture->heightHimetric();
    // The source rectangle starts at the full height and runs by a negative height, because the
    // vertical axis of HIMETRIC picture coordinates points up; a positive one would turn the
    // picture over.
    return m_picture->render(dc, at.x, at.y, size.cx, size.cy, 0, height, width, -height);
}

bool CPicture::LoadFromBuffer(const BYTE* data, int size)
{
    if (!data || size <= 0)
        return false;
    m_picture = platform::gui::OlePicture::load(data, static_cast<std::size_t>(size));
    return m_picture != nullptr;
}

void CPicture::UnLoad()
{
    // Gives up this object's share only; copies keep the picture they hold.
    m_picture.reset();
}

bool CPicture::GetResource(const wchar_t* name, const wchar_t* type, void* buffer, int& size)
{
    if (!name || !type)
        return false;
    QFile resource(resourcePath(name, type));
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = resource.readAll();
    if (!buffer) {
        size = bytes.size();
        return true;
    }
    // Here size is the room in the buffer. It is not changed, and a buffer that is too small gets
    // nothing rather than a part.
    if (size < bytes.size())
        return false;
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}
