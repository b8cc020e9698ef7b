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
                                          // Kinds for the application pages.
                                          "<app id=\"20\" name=\"Gynecology\"><type>GYN</type></app>"
                                          "<app id=\"21\" name=\"Early OB\"><type>OB</type></app>"
                                          "<app id=\"22\" name=\"Mouse\"><type>Preclinical</type></app>"
                                          "<app id=\"23\" name=\"Urology\"><type>Standard</type></app>"
                                          "<app id=\"24\" name=\"Research\"><type>Research</type></app>"
                                          // A name the study record cannot hold as it stands.
                                          "<app id=\"25\" name=\"Carotid &gt; Left\"><type>Standard</type></app>"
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
