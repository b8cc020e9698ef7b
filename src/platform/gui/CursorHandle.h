#pragma once

class QCursor;

// A cursor handle names a Qt cursor that its creator keeps alive as long as
// a window may show it; null is the default cursor.
using HCURSOR = const QCursor*;
