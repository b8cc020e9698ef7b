#pragma once

#include "hwdriver/KvzDriver_v3.h"

// Fourth-generation boards; until their own start-up and front end are
// built they run as the third generation does.
class KvzDriver_v4 : public KvzDriver_v3 {
public:
    KvzDriver_v4() { m_timerValue = 0; }

    int getDriverVersion() override { return 4; }

    // The CW receive start; not built yet.
    virtual bool startCWReceive() { return false; }
};
