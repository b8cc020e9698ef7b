#include "lumbo/ExportText.h"

#include "lumbo/Refusal.h"

#include <QByteArray>

#include <cstring>

namespace lumbo {

int CopyTerminated(const char* exportName, const QByteArray& text, char* buffer, int size)
{
    if (!buffer || size <= 0 || text.size() + 1 > size)
        return Refuse(exportName, L"%S: the text takes %d bytes with its terminating zero, more than the %d given",
                      exportName, static_cast<int>(text.size()) + 1, size);
    std::memcpy(buffer, text.constData(), static_cast<std::size_t>(text.size()) + 1);
    return 1;
}

} // namespace lumbo
