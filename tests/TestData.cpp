#include "TestData.h"

namespace kvztest {

const std::filesystem::path& dataFolder()
{
    static const std::filesystem::path folder(KVZ_TEST_DATA_FOLDER);
    return folder;
}

}  // namespace kvztest
