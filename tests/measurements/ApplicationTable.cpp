#include "Presets/CApplication.h"
#include "platform/ScratchFolder.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

namespace {

// The application table is read once per process, so every test of this
// program sees the same applications, read before the first test runs:
// 5 is known by name but not available, 9 is available without packages.
class ApplicationTable : public ::testing::Environment {
public:
    void SetUp() override
    {
        ScratchFolder folder;
        const std::wstring path = folder.write("applications.xml", R"(<applications>
  <app id="2" name="Vascular" available="1"/>
  <app id="3" name="Abdomen" available="1"/>
  <app id="5" name="Obstetrics" available="0"/>
  <app id="6" name="General" available="1"/>
  <app id="7" name="Cardiac" available="1"/>
  <app id="9" name="Urology" available="1"/>
</applications>)");
        kvzPath::setPath(kvzPath::Settings, folder.path().wstring());
        CApplication(static_cast<clinicalApps>(2)).getName();
        kvzPath::clear();
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ApplicationTable);

} // namespace
