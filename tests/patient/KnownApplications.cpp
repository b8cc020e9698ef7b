#include "Presets/CApplication.h"
#include "platform/ScratchFolder.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The application table is read once a process: before any test runs it is
// loaded with a few applications, so study folders named after one of them
// are known applications wherever a test meets them.
class KnownApplications : public ::testing::Environment {
public:
    void SetUp() override
    {
        folder = std::make_unique<ScratchFolder>();
        folder->write("applications.xml", "<applications>"
                                          "<app id=\"1\" name=\"Abdomen\" shortname=\"ABD\" available=\"1\"/>"
                                          "<app id=\"5\" name=\"Obstetrics\" shortname=\"OB\" available=\"1\"/>"
                                          "</applications>");
        kvzPath::setPath(kvzPath::Settings, folder->wide(L"/"));
        CApplication(CString(L"Abdomen")).isValid();
        kvzPath::setPath(kvzPath::Settings, L"");
    }
    void TearDown() override { folder.reset(); }

private:
    std::unique_ptr<ScratchFolder> folder;
};

const ::testing::Environment* const kKnownApplications =
    ::testing::AddGlobalTestEnvironment(new KnownApplications());

} // namespace
