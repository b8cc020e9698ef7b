#include "Patient/CStorageQueueCustomizer.h"

#include <array>

namespace {

constexpr std::array<ListColumnSpec, 10> kStorageQueueColumns = {{
    {"patient.queuelist.column.id", 100, 0, 0},
    {"patient.queuelist.column.lastname", 80, 1, 1},
    {"patient.queuelist.column.firstname", 80, 2, 2},
    {"patient.queuelist.column.examtype", 100, 3, 3},
    {"patient.queuelist.column.examdate", 100, 4, 4},
    {"patient.queuelist.column.imagenumber", 30, 5, 5},
    {"patient.queuelist.column.lastattempt", 100, 6, 6},
    {"patient.queuelist.column.attempts", 50, 7, 7},
    {"patient.queuelist.column.modality", 30, 8, 8},
    {"patient.queuelist.column.dicomdevice", 120, 9, 9},
}};

} // namespace

CStorageQueueCustomizer::CStorageQueueCustomizer()
    : CQueueListCustomizer(kStorageQueueColumns.data(), kStorageQueueColumns.size(), L"StorageQueueColumns")
{
}
