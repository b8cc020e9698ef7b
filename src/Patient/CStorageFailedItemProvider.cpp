#include "Patient/CStorageFailedItemProvider.h"

CStorageFailedItemProvider::CStorageFailedItemProvider()
{
    LoadQueue(L"dcm_storage_failed.xml");
}
