#pragma once

// Qt's raster code (QImage::fill, QPainter's fills and strokes) returns from
// its AVX2 paths with the upper halves of the YMM registers still in use. The
// image chain is SSE2 code; run on the same thread afterwards (a display's
// processing thread draws in the flow path), every legacy SSE instruction
// then pays for merging with them, several times slower on some CPUs. The
// drawing layer calls this after Qt has drawn; it does nothing on CPUs
// without AVX.
void clearVectorUpperState();
