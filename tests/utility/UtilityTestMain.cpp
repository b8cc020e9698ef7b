#include "utility/VersionRecord.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The test program's own version record, read back by the version tests.
KVZ_VERSION_RECORD(1, 2, 3, 4, "6.1");

// The function queue and the program's version need a QCoreApplication.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
