#include "lumbo/lumbo.h"

#include "kvz_driver/KvzDriverFactory.h"

int lumboIsConnected(void)
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    return driver && driver->isHWOpened() ? 1 : 0;
}
