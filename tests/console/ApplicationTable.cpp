#include "presets/PresetFolders.h"

#include "Presets/CApplication.h"
#include "platform/ScratchFolder.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

namespace {

// The application table is read once per process, from the Settings folder
// of the first test that asks. A test without preset folders (the report
// overlay of the interpreter's tests, for one) would leave it empty for every
// later page test, so the preset folders' applications are read before the
// first test runs, whatever the order.
class ApplicationTable : public ::testing::Environment {
public:
    void SetUp() override
    {
        ScratchFolder folder;
        folder.write("applications.xml", PresetFolders::kApplications);
        kvzPath::setPath(kvzPath::Settings, folder.path().wstring());
        CApplication(firstClinicalApp).getName();
        kvzPath::clear();
        CApplication::setSystemType(appTypeStandard);
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ApplicationTable);

} // namespace
