#include "utility/VersionRecord.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The test program's own version record, read back by the version tests.
KVZ_VERSION_RECORD(1, 2, 3, 4, "6.1");
KVZ_VERSION_STRINGS("ProductName\0" "Kestrava Test\0" "CompanyName\0" "Kestrava\0" "ProductVersion\0" "6.1\0"
                    "FileDescription\0" "utility tests\0" "BuildDate\0" "2026-12-17\0");

// The function queue and the program's version need a QCoreApplication.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
