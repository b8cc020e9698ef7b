#include "lumbo/ExportText.h"

#include <QByteArray>

#include <cstring>

namespace lumbo {

int CopyTerminated(const QByteArray& text, char* buffer, int size)
{
    if (!buffer || size <= 0 || text.size() + 1 > size)
        return 0;
    std::memcpy(buffer, text.constData(), static_cast<std::size_t>(text.size()) + 1);
    return 1;
}

} // namespace lumbo
