#include "Patient/CPrintQueueCustomizer.h"

#include <array>

namespace {

constexpr std::array<ListColumnSpec, 8> kPrintQueueColumns = {{
    {"patient.printqueuelist.column.id", 100, 0, 0},
    {"patient.printqueuelist.column.lastname", 100, 1, 1},
    {"patient.printqueuelist.column.firstname", 100, 2, 2},
    {"patient.printqueuelist.column.examtype", 100, 3, 3},
    {"patient.printqueuelist.column.examdate", 100, 4, 4},
    {"patient.printqueuelist.column.images", 30, 5, 5},
    {"patient.printqueuelist.column.lastattempt", 100, 6, 6},
    {"patient.printqueuelist.column.dicomdevice", 120, 7, 7},
}};

} // namespace

CPrintQueueCustomizer::CPrintQueueCustomizer()
    : CQueueListCustomizer(kPrintQueueColumns.data(), kPrintQueueColumns.size(), L"PrintQueueColumns")
{
}
