#include "Reporting/CReportBitmap.h"

#include "platform/gui/GdiBitmap.h"

#include <QImage>
#include <QString>

BOOL CReportBitmap::Create(const CString& path, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CStatic::Create(L"", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, rect, parent, id))
        return false;
    if (path.IsEmpty())
        return true;
    const QImage image(QString::fromStdWString(path.str()));
    if (image.isNull())
        return true;
    m_picture.Attach(GdiBitmap::fromImage(image.convertToFormat(QImage::Format_RGB32)));
    SetBitmap(m_picture);
    return true;
}
