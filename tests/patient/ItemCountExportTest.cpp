/*
 * Checks the free GetItemCount(), which counts the items of the current study and takes the
 * patient's organ file into account when the study is empty. The fixture makes a saved patient and
 * study current; the tests then add files on disk and expect the next call to see them.
 */
#include "PatientStoreFixture.h"

#include "Patient/PatientItemCount.h"
#include "platform/FileName.h"

#include <fstream>

namespace {

// The current patient with an empty current study.
class ItemCountExportTest : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        // The collection is owned by Patient from the next line on; this pointer stays usable only
        // while it is the one set.
        auto* collection = new CPatientVariableCollection();
        Patient::SetCollection(std::unique_ptr<CPatientVariableCollection>(collection));
        const std::wstring folder = saveStudy(root() + L"P7", COleDateTime(2013, 3, 7, 9, 8, 5), L"Generic");
        CEntity study;
        study.Load((folder + L"/study.xml").c_str(), 0);
        collection->SetPatientStudy(savePatient(L"P7", L"P7"), study);
        studyFolder = folder;
    }

    void registerOrgan(bool withMark)
    {
        // An organ without marks leaves the count at 0; one mark makes it 1.
        std::ofstream(scratch.path() / "patients" / "P7" / "organ.xml")
            << "<organs><Organ>" << (withMark ? "<Marks><Mark x=\"1\"/></Marks>" : "") << "</Organ></organs>";
    }

    std::wstring studyFolder;
};

} // namespace

TEST_F(ItemCountExportTest, AnEmptyStudyCountsOneItemOnlyWhenThePatientHasAnOrgan)
{
    EXPECT_EQ(0, GetItemCount());
    registerOrgan(false);
    EXPECT_EQ(0, GetItemCount());
    registerOrgan(true);
    EXPECT_EQ(1, GetItemCount());
}

TEST_F(ItemCountExportTest, AStudyWithItemsCountsThem)
{
    std::ofstream(platform::toPath(studyFolder + L"/09-08-05.jpg")) << "jpeg";
    std::ofstream(platform::toPath(studyFolder + L"/09-09-10.jpg")) << "jpeg";
    registerOrgan(true);
    EXPECT_EQ(Patient::GetItemCount(Patient::GetStudy()), GetItemCount());
    // Rules out that the two counts agree merely because both are 0.
    EXPECT_GT(GetItemCount(), 0);
}
