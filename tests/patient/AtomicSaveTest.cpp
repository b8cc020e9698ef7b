/*
 * Checks that a save which can't write to its folder leaves the earlier file byte for byte as it
 * was. Each test stores a file, saves over it through saveWithoutWriteRights, in a child without
 * write rights, and compares the bytes afterwards in the parent.
 */
#include "PatientStoreFixture.h"
#include "WithoutWriteRights.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::size_t entriesIn(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class AtomicSaveTest : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        // The child, once it has given up its rights, still reads the files.
        ::chmod(scratch.path().c_str(), 0755);
        ::chmod((scratch.path() / "patients").c_str(), 0755);
    }
};

TEST_F(AtomicSaveTest, AFailedRecordSaveLeavesTheEarlierFileWhole)
{
    savePatient(L"P1", L"P1", L"Ames");
    const fs::path file = scratch.path() / "patients/P1/patient.xml";
    ::chmod(file.c_str(), 0644);
    const std::string before = readFileBytes(file);
    // The result is the child's: 1 when the callback returned false, 0 when it returned true. So 1
    // here means that Save reported its failure by returning 0.
    const int saved = saveWithoutWriteRights(file.parent_path(), [&] {
        CEntity patient(file.wstring().c_str(), 0);
        patient.SetValue(L"LastName", CEntityValue(std::wstring(5000, L'x')));
        return patient.Save() != 0;
    });
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(readFileBytes(file), before);
    EXPECT_EQ(entriesIn(file.parent_path()), 1u) << "no temporary file is left";
}

TEST_F(AtomicSaveTest, AFailedListSaveLeavesTheEarlierFileWhole)
{
    const fs::path file = scratch.store("patients/examinfo_lists.xml", "<lists><operator_id/></lists>");
    ::chmod(file.c_str(), 0644);
    const std::string before = readFileBytes(file);
    const int saved = saveWithoutWriteRights(file.parent_path(), [] {
        const std::map<std::wstring, std::wstring> ids{{L"op1", L"t"}};
        // The callback returns true whatever this call did, so the expected 0 only shows that it
        // ran to its end; the file comparison is the real check.
        Patient::SaveOperatorInformation(&ids, nullptr);
        return true;
    });
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(readFileBytes(file), before);
    std::map<std::wstring, std::wstring> ids;
    EXPECT_TRUE(Patient::GetOperatorInformation(&ids, nullptr));
    EXPECT_TRUE(ids.empty());
}

} // namespace
