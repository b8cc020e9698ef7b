/*
 * Checks which files CFileQueue collects from a small patient tree on disk, how it finds and
 * orders them, and how it adds up their sizes. The fixture builds a fresh tree in a scratch folder
 * for every test. Adding a study or patient walks the folders, while AddToQueue takes a single
 * path that need not exist. Lookups ignore letter case, but order and removal of single files go
 * by the exact text.
 */
#include "widgets/CFileQueue.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// Returned as a set, so a comparison does not depend on the order in which the names are listed.
std::set<CString> paths(const ScratchFolder& root, std::initializer_list<const char*> names)
{
    std::set<CString> result;
    for (const char* name : names)
        result.insert(CString(root.file(name)));
    return result;
}

// A patient folder with two studies, its record and organ files beside them.
class FileQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each file holds its own relative name, so its size in bytes is the length of that name,
        // which the size test relies on.
        for (const char* name : {"p/patient.xml", "p/organ1.xml", "p/ORGAN2.XML", "p/notes.txt", "p/s1/study.xml",
                                 "p/s1/a.png", "p/s1/a.png.xml", "p/s1/c/volume.3dd.xml", "p/s2/study.xml", "p/s2/b.png"})
            m_root.store(name, name);
        // Half-written files of the XML savers and the frame writer.
        for (const char* name : {"p/s1/study.xml.tmpAb12Cd", "p/s1/a.png.xml.tmp77-1", "p/s1/c/frames.b8.partial"})
            m_root.store(name, "half");
    }

    CString folder(const char* name) const { return CString(m_root.file(name)); }

    ScratchFolder m_root;
};

TEST_F(FileQueueTest, AStudyQueuesItsFilesAndThePatientsOrganFilesOnce)
{
    CFileQueue queue;
    // The patient's record, notes.txt, the other study and the half-written files stay out.
    // ORGAN2.XML comes in, so organ files are matched whatever their letter case.
    EXPECT_TRUE(queue.AddStudyToQueue(folder("p/s1")));
    const std::set<CString> expected = paths(m_root, {"p/s1/study.xml", "p/s1/a.png", "p/s1/a.png.xml",
                                                      "p/s1/c/volume.3dd.xml", "p/organ1.xml", "p/ORGAN2.XML"});
    EXPECT_EQ(queue.GetFilesName(), expected);
    // A study is identified by the path of its study.xml, not by its folder.
    EXPECT_EQ(queue.GetStudiesName(), paths(m_root, {"p/s1/study.xml"}));

    // Again, in another letter case and with a trailing separator: refused, nothing changes.
    CString other = folder("p/S1/");
    EXPECT_FALSE(queue.AddStudyToQueue(other));
    EXPECT_FALSE(queue.AddStudyToQueue(folder("p/s1")));
    EXPECT_EQ(queue.GetFilesName(), expected);

    // A new queue is needed here, because the first would refuse the study as already present.
    CFileQueue withSeparator;
    EXPECT_TRUE(withSeparator.AddStudyToQueue(folder("p/s1/")));
    EXPECT_EQ(withSeparator.GetFilesName(), expected);

    // Taking the study out leaves the organ files that came with it.
    queue.RemoveStudyFromQueue(folder("p/s1"));
    EXPECT_EQ(queue.GetFilesName(), paths(m_root, {"p/organ1.xml", "p/ORGAN2.XML"}));
    EXPECT_TRUE(queue.GetStudiesName().empty());
}

TEST_F(FileQueueTest, APatientQueuesEverythingBelowItOnce)
{
    CFileQueue queue;
    EXPECT_TRUE(queue.AddPatientToQueue(folder("p")));
    EXPECT_FALSE(queue.AddPatientToQueue(folder("P/")));
    // All ten complete files count, notes.txt included, and the three half-written ones do not.
    EXPECT_EQ(queue.GetSize(), 10);
    EXPECT_EQ(queue.GetPatientsName(), paths(m_root, {"p/patient.xml"}));
    EXPECT_EQ(queue.FileExists(folder("p/s1/a.png.xml.tmp77-1")), -1);

    queue.RemovePatientFromQueue(folder("p/"));
    EXPECT_EQ(queue.GetSize(), 0);
    EXPECT_TRUE(queue.GetPatientsName().empty());
}

TEST_F(FileQueueTest, FilesAreFoundIgnoringCaseButRemovedOnlyByTheirExactText)
{
    CFileQueue queue;
    // The return value is the number of files added, so a duplicate in other letter case gives 0.
    EXPECT_EQ(queue.AddToQueue(L"c:/a/x.png"), 1);
    EXPECT_EQ(queue.AddToQueue(L"C:/A/x.PNG"), 0);
    EXPECT_EQ(queue.GetSize(), 1);
    EXPECT_EQ(queue.FileExists(L"C:/A/X.png"), 0);
    // FileExists finds this spelling, but removal needs the text as it was stored, so nothing is
    // taken out.
    EXPECT_EQ(queue.RemoveFromQueue(L"C:/A/x.PNG"), 0);
    EXPECT_EQ(queue.GetSize(), 1);
    EXPECT_EQ(queue.RemoveFromQueue(L"c:/a/x.png"), 1);
    EXPECT_EQ(queue.RemoveFromQueue(L"c:/a/x.png"), 0);
    EXPECT_EQ(queue.FileExists(L"c:/a/x.png"), -1);
}

TEST_F(FileQueueTest, PositionsFollowOrdinalCaseSensitiveOrder)
{
    CFileQueue queue;
    for (const wchar_t* path : {L"/s/b1.png", L"/s/a.png", L"/s/B2.png", L"/s/_.png", L"/s/A3.png"})
        queue.AddToQueue(path);
    // Character codes decide: A is 65, B 66, the underscore 95, a 97 and b 98. The underscore
    // therefore falls between the capitals and the small letters.
    const wchar_t* order[] = {L"/s/A3.png", L"/s/B2.png", L"/s/_.png", L"/s/a.png", L"/s/b1.png"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(queue.GetAt(i).str(), order[i]);
        // FileExists returns the same position that GetAt takes. Positions shift as files are
        // added or removed, so they should not be kept.
        EXPECT_EQ(queue.FileExists(order[i]), i);
    }
    // Positions outside the queue give an empty text.
    EXPECT_EQ(queue.GetAt(5).str(), L"");
    EXPECT_EQ(queue.GetAt(-1).str(), L"");

    // The copy has its own list and keeps all five files when the original is cleared.
    CFileQueue copy(queue);
    queue.ClearQueue();
    EXPECT_EQ(copy.GetSize(), 5);
}

TEST_F(FileQueueTest, SizesCountTheFilesFoundOnDisk)
{
    CFileQueue queue;
    queue.AddToQueue(folder("p/s1/a.png"));
    queue.AddToQueue(folder("p/s1/study.xml"));
    // This file does not exist and the next entry is a folder. Both can be queued but add nothing
    // to the total, which stays at 10 + 14 = 24 bytes.
    queue.AddToQueue(folder("p/s1/gone.png"));
    queue.AddToQueue(folder("p/s1"));
    EXPECT_EQ(queue.GetTotalFileSize().totalBytes(), std::string("p/s1/a.png").size() + std::string("p/s1/study.xml").size());

    // A working copy made by a conversion outlives ClearQueue.
    ScratchFolder out;
    const CString copy = queue.ConvertImage(folder("p/s1/a.png"), CString(out.path().wstring()), 4, 0);
    ASSERT_FALSE(copy.IsEmpty());
    queue.ClearQueue();
    EXPECT_EQ(queue.GetSize(), 0);
    // The converted total is kept apart from the queue's files and still counts the copy's 10
    // bytes after the queue is emptied.
    EXPECT_EQ(queue.GetTotalConvertedFileSize().totalBytes(), std::string("p/s1/a.png").size());
    queue.RemoveConvertedFiles();
    EXPECT_EQ(queue.GetTotalConvertedFileSize().totalBytes(), 0u);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(copy.str())));
    // A second call has nothing left to delete and must simply return.
    queue.RemoveConvertedFiles();
}

} // namespace
