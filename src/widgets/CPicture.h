#pragma once

#include "platform/CPoint.h"
#include "platform/CSize.h"
#include "platform/CString.h"
#include "platform/gui/GdiTypes.h"

#include <memory>

class CDC;
namespace platform::gui {
class OlePicture;
}

// A picture loaded from a file, a resource of the host program or memory,
// drawn on a device context at its natural size, scaled or into a size.
// Copies share the loaded picture.
class CPicture {
public:
    CPicture() = default;
    virtual ~CPicture();

    bool Load(CString path);
    // The host program's resource of that type and name.
    bool Load(CString type, CString name);
    BOOL IsValid() const;
    // In pixels of dc; (0, 0) when nothing is loaded.
    CSize GetSize(CDC* dc) const;

    // At (0, 0) or at a point; natural size, scaled (each side truncated) or
    // the given size. False when nothing is loaded or drawing failed.
    bool Draw(CDC* dc) const;
    bool Draw(CDC* dc, double scale) const;
    bool Draw(CDC* dc, CPoint at) const;
    bool Draw(CDC* dc, CPoint at, double scale) const;
    bool Draw(CDC* dc, CPoint at, CSize size) const;

private:
    bool LoadFromBuffer(const BYTE* data, int size);
    void UnLoad();
    // With no buffer: the resource's size in size. With one: copies the
    // resource when size is at least its length. False when it is missing.
    static bool GetResource(const wchar_t* name, const wchar_t* type, void* buffer, int& size);
    bool render(CDC* dc, CPoint at, CSize size) const;

    std::shared_ptr<const platform::gui::OlePicture> m_picture;
};
