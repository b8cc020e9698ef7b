#pragma once

class QByteArray;

namespace lumbo {

// Copies text with its terminating zero into the caller's buffer: 1 when
// the buffer holds both, else 0 with the buffer untouched and the reason
// logged, naming the export.
int CopyTerminated(const char* exportName, const QByteArray& text, char* buffer, int size);

} // namespace lumbo
