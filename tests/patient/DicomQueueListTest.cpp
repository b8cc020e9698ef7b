/*
 * Checks the providers that turn the DICOM print, storage and failed queue files into list rows,
 * and the customizers that give those rows their columns. A provider reads its file when it is
 * constructed, drops items whose object is gone, and fills the cells from the patient, study and
 * side records found from the object's path, so a test writes its queue file before it creates the
 * provider. Deleting goes through a message box, which the fixture answers from answers while it
 * records the text and icon. The last tests put a provider and a customizer into a real list
 * control.
 */
#include "PatientStoreFixture.h"
#include "../platformdicom/DicomToolFixture.h"
#include "../sysutil/LogLineCapture.h"

#include "Patient/CDynamicListCtrl.h"
#include "Patient/CPrintQueueCustomizer.h"
#include "Patient/CPrintQueueProvider.h"
#include "Patient/CStorageFailedItemCustomizer.h"
#include "Patient/CStorageFailedItemProvider.h"
#include "Patient/CStorageQueueCustomizer.h"
#include "Patient/CStorageQueueProvider.h"
#include "Patient/IDataConsumer.h"
#include "dicom/CDicomStore.h"
#include "dicom/DicomSendRequest.h"
#include "dicom/DicomQueueFile.h"
#include "foundation/KvzTString.h"
#include "platform/ChildOutput.h"
#include "platform/ThreadMessage.h"
#include "platform/FileName.h"
#include "platform/Utf8.h"
#include "platform/gui/MessageBox.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/sysutil.h"

#include <QImage>
#include <QTest>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// One patient (P-1, Jane Doe) with an OB study of 15 March 2014 holding two
// pictures, the first with a side record counting 3 images; a second
// patient (P-2, Roe) with one picture.
class DicomQueueListTest : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        qtTestApp();
        savePatient(L"P-1", L"P-1", L"Doe", L"Jane");
        study1 = saveStudy(root() + L"P-1", COleDateTime(2014, 3, 15, 10, 0, 0), L"OB");
        savePatient(L"P-2", L"P-2", L"Roe", L"Ann");
        study2 = saveStudy(root() + L"P-2", COleDateTime(2014, 3, 16, 0, 0, 0), L"Generic");
        picture1 = study1 + L"/10-11-12.png";
        picture2 = study1 + L"/10-12-00.png";
        picture3 = study2 + L"/08-00-00.png";
        for (const std::wstring& picture : {picture1, picture2, picture3})
            touch(picture);
        // Column 5 of the lists takes its number from this side record; only picture1 has one, so
        // the other pictures show the case without.
        CEntity side(L"image");
        side.SetValue(L"imagecount", 3);
        side.Save((picture1 + L".xml").c_str());
        // A key without a text in this table is shown as [!key!], which the column tests rely on
        // for their last caption.
        KvzTString::loadStringTable(scratch.write("strings.txt", "patient.queuelist.ondeleteitem=Delete this item?\n"
                                                                 "patient.queuelist.ondeleteitems=Delete %d items?\n"
                                                                 "patient.queuelist.column.id=ID\n"
                                                                 "patient.printqueuelist.column.id=Print ID\n"));
        platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& request) {
            questions.push_back(request.text);
            icons.push_back(request.type & MB_ICONMASK);
            // A question that no test prepared is declined, so nothing gets deleted by surprise,
            // and it still appears in questions.
            if (answers.empty())
                return IDNO;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        // The answerer holds this fixture's pointer, so it must go before the fixture does.
        platform::gui::setMessageBoxAnswerer(nullptr);
        KvzTString::unloadStringTable();
        PatientStoreTest::TearDown();
    }

    static void touch(const std::wstring& path)
    {
        std::filesystem::create_directories(platform::toPath(path).parent_path());
        std::ofstream(platform::toPath(path)) << "x";
    }

    // A queue file in the patient root; items is the XML between the root's tags.
    void writeQueue(const char* name, const std::wstring& items, const char* rootName = "queue")
    {
        scratch.store(std::string("patients/") + name, std::string("<?xml version=\"1.0\"?>\n<") + rootName + ">" +
                                                            platform::toUtf8(items) + "</" + rootName + ">\n");
    }
    static std::wstring item(const std::wstring& object, const std::wstring& children = L"")
    {
        // The object path is put in unescaped, so it must hold no characters that XML reserves,
        // such as & or quotes.
        return L"<item object=\"" + object + L"\">" + children + L"</item>";
    }

    // What xmllint reads from a queue file.
    std::string xpath(const char* name, const std::string& expression) const
    {
        // A separate parser reads the file here, so the check does not depend on the code that
        // wrote it.
        std::string output = platform::runForOutput(
                                 "/usr/bin/xmllint", {"--xpath", expression, (scratch.path() / "patients" / name).string()},
                                 1 << 16, std::chrono::seconds(20))
                                 .output;
        while (!output.empty() && output.back() == '\n')
            output.pop_back();
        return output;
    }

    static std::vector<std::wstring> rowTexts(const IDataProvider& provider, int row, int columns)
    {
        std::vector<std::wstring> texts;
        // Columns count from 0. Every cell is flattened to text here, so tests that care for a
        // date or a number check kind separately.
        for (int column = 0; column < columns; ++column)
            texts.push_back(provider.GetValue(row, IndexValue(column)).text());
        return texts;
    }

    std::wstring study1;
    std::wstring study2;
    std::wstring picture1;
    std::wstring picture2;
    std::wstring picture3;
    std::deque<int> answers;
    std::vector<std::wstring> questions;
    std::vector<UINT> icons;
};

class CountNotices : public IDataConsumer {
public:
    int OnDataChanged(int count) override
    {
        // The count is stored as sent: a test can tell both how often it was notified and with
        // what.
        counts.push_back(count);
        return 1;
    }
    std::vector<int> counts;
};

} // namespace

TEST_F(DicomQueueListTest, PrintQueueRowsShowTheRecordsTheLatestAttemptAndTheDevices)
{
    // Attempts are compared as text. In row 0 the later one, 20140316080910, wins; in row 1
    // 201403160809 beats 20140230101010 at the sixth character, 3 against 2, though it is shorter.
    // In row 2 the only attempt has month 13 and day 99. The names of the child elements, a and b,
    // play no part.
    writeQueue("dcm_print_queue.xml",
               item(picture1, L"<a lastprintattempt=\"20140315101112\" scp=\"A\"/>"
                              L"<b lastprintattempt=\"20140316080910\" scp=\"B\"/>") +
                   item(picture2, L"<a lastprintattempt=\"201403160809\"/><b lastprintattempt=\"20140230101010\"/>") +
                   item(picture3, L"<a lastprintattempt=\"20141399000000\" scp=\"C\"/><b other=\"1\"/>") +
                   L"<other object=\"" + picture3 + L"\"/>");
    CPrintQueueProvider provider;
    ASSERT_EQ(3, provider.GetCount()) << "only /queue/item elements are rows";
    const std::wstring examDate = IndexValue(COleDateTime(2014, 3, 15, 10, 0, 0)).text();
    // Each device name is followed by a semicolon, the last one too, hence A;B; where the storage
    // list joins with spaces.
    EXPECT_EQ((std::vector<std::wstring>{L"P-1", L"Doe", L"Jane", L"OB", examDate, L"3",
                                         COleDateTime(2014, 3, 16, 0, 0, 0).FormatDate() + L" 08:09:10", L"A;B;"}),
              rowTexts(provider, 0, 8));
    const IndexValue latest = provider.GetValue(0, IndexValue(6));
    ASSERT_EQ(IndexValue::Kind::Date, latest.kind());
    EXPECT_EQ(COleDateTime(2014, 3, 16, 8, 9, 10), latest.date());
    EXPECT_EQ(IndexValue::Kind::Date, provider.GetValue(0, IndexValue(4)).kind());

    // Text order: the 12-character text is greater than "20140230101010".
    const IndexValue shortText = provider.GetValue(1, IndexValue(6));
    // With 12 digits it does not have the 14 of a full date and time, so the cell passes it on as
    // text.
    EXPECT_EQ(IndexValue::Kind::Text, shortText.kind());
    EXPECT_EQ(L"201403160809", shortText.text());
    EXPECT_EQ(L"", provider.GetValue(1, IndexValue(5)).text()) << "no side record";
    EXPECT_EQ(L"", provider.GetValue(1, IndexValue(7)).text()) << "no device named";

    const IndexValue impossible = provider.GetValue(2, IndexValue(6));
    // Fourteen digits are taken for a date even when no such day exists: the cell is a Date with
    // invalid status, not text.
    ASSERT_EQ(IndexValue::Kind::Date, impossible.kind());
    EXPECT_EQ(COleDateTime::invalid, impossible.date().GetStatus());
    EXPECT_EQ(L"C;", provider.GetValue(2, IndexValue(7)).text());
    EXPECT_EQ(L"P-2", provider.GetValue(2, IndexValue(L"LastName")).text()) << "a column given by name is column 0";

    // Rows run from 0 to 2 here, so -1 and 3 are the nearest ones outside on either side.
    for (const int row : {-1, 3})
        EXPECT_TRUE(provider.GetValue(row, IndexValue(1)).isEmpty());
    // This list can't be sorted, searched or queried, but its rows can be deleted.
    EXPECT_EQ(0, provider.Sort(1, 1));
    EXPECT_EQ(-1, provider.Find(1, L"D", 0));
    EXPECT_EQ(0, provider.Query(CEntity(L"query")));
    EXPECT_EQ(0, provider.IsProcessing());
    EXPECT_EQ(0, provider.CanFillRecords());
    EXPECT_EQ(1, provider.CanDelete());
    EXPECT_EQ(L"", provider.GetFieldName(1));
    EXPECT_EQ(0, provider.GetFieldOrdinal(L"anything"));
}

TEST_F(DicomQueueListTest, StorageQueueRowsShowTheLatestAttemptAndEveryDevice)
{
    // The attempt with the latest time supplies both the time and the count: B's 4 is shown, not
    // the sum 1 + 4 + 2. The note has a later time still, but only attempt elements are read, so
    // neither 2099 nor X shows up.
    writeQueue("dcm_storage_queue.xml",
               item(picture1, L"<attempt laststorageattempt=\"20140315101112\" storageattempts=\"1\" scp=\"A\"/>"
                              L"<attempt laststorageattempt=\"20140317090000\" storageattempts=\"4\" scp=\"B\"/>"
                              L"<attempt laststorageattempt=\"20140316090000\" storageattempts=\"2\" scp=\"C\"/>"
                              L"<note laststorageattempt=\"20991231000000\" scp=\"X\"/>") +
                   item(study1 + L"/study.xml",
                        L"<attempt laststorageattempt=\"2014031609\" storageattempts=\"1\" scp=\"PACS\"/>") +
                   item(picture2),
               "storage");
    const CStorageQueueProvider provider;
    ASSERT_EQ(3, provider.GetCount());
    EXPECT_EQ((std::vector<std::wstring>{L"P-1", L"Doe", L"Jane", L"OB",
                                         IndexValue(COleDateTime(2014, 3, 15, 10, 0, 0)).text(), L"3",
                                         COleDateTime(2014, 3, 17, 0, 0, 0).FormatDate() + L" 09:00:00", L"4", L"US",
                                         L"A B C"}),
              rowTexts(provider, 0, 10));
    const IndexValue count = provider.GetValue(0, IndexValue(5));
    EXPECT_EQ(IndexValue::Kind::Integer, count.kind());
    EXPECT_EQ(3, count.integer());

    // The object study.xml stands for the structured report, so its row says SR where pictures say
    // US.
    EXPECT_EQ(L"SR", provider.GetValue(1, IndexValue(8)).text());
    EXPECT_TRUE(provider.GetValue(1, IndexValue(5)).isEmpty()) << "a structured report has no image number";
    EXPECT_EQ(IndexValue::Kind::Text, provider.GetValue(1, IndexValue(6)).kind());
    EXPECT_EQ(L"2014031609", provider.GetValue(1, IndexValue(6)).text());
    EXPECT_EQ(L"PACS", provider.GetValue(1, IndexValue(9)).text());

    // Unlike the print list, which leaves column 5 empty for the same picture, this one shows 0.
    EXPECT_EQ((std::vector<std::wstring>{L"P-1", L"Doe", L"Jane", L"OB",
                                         IndexValue(COleDateTime(2014, 3, 15, 10, 0, 0)).text(), L"0", L"", L"", L"US", L""}),
              rowTexts(provider, 2, 10))
        << "no side record counts 0; no attempts leave the attempt columns empty";
    for (const int column : {6, 7, 9})
        EXPECT_TRUE(provider.GetValue(2, IndexValue(column)).isEmpty());
}

TEST_F(DicomQueueListTest, MissingRecordsAndObjectsOutsideTheRootEmptyTheirColumns)
{
    // Three ways to lack records: P-2 loses its study, P-3 never had a patient or study record,
    // and P-9 has a patient record but lies outside the root.
    std::filesystem::remove(platform::toPath(study2 + L"/study.xml"));
    touch(root() + L"P-3/study/09-00-00.png");
    const std::wstring outside = scratch.wide(L"/elsewhere/P-9/study/09-00-00.png");
    touch(outside);
    CEntity foreign(L"patient");
    foreign.SetValue(L"LastName", CEntityValue(L"Foreign"));
    // The record is really there, so an empty row proves that it was not read rather than not
    // found.
    foreign.Save(scratch.wide(L"/elsewhere/P-9/patient.xml").c_str());
    writeQueue("dcm_storage_queue.xml", item(picture3) + item(root() + L"P-3/study/09-00-00.png") + item(outside),
               "storage");
    std::vector<std::vector<std::wstring>> rows;
    const auto lines = LogLineCapture::during([&] {
        const CStorageQueueProvider provider;
        // A failing ASSERT leaves only this lambda, so the size of rows is checked again before
        // the rows are used.
        ASSERT_EQ(3, provider.GetCount());
        for (int row = 0; row < 3; ++row)
            rows.push_back(rowTexts(provider, row, 10));
    });
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ((std::vector<std::wstring>{L"P-2", L"Roe", L"Ann", L"", L"", L"0", L"", L"", L"US", L""}), rows[0])
        << "a missing study empties the study columns only";
    EXPECT_EQ(std::vector<std::wstring>(10), rows[1]) << "a missing patient empties the row";
    EXPECT_EQ(std::vector<std::wstring>(10), rows[2]) << "nothing is read outside the patient root";
    EXPECT_FALSE(linesWith(lines, L"Study file " + root() + L"P-2/study.xml does not exist").empty());
    EXPECT_FALSE(linesWith(lines, L"Patient file " + root() + L"patient.xml does not exist").empty());
    EXPECT_FALSE(linesWith(lines, L"Object " + outside + L" lies outside the patient root").empty());
    EXPECT_TRUE(linesWith(lines, L"Foreign").empty());
}

TEST_F(DicomQueueListTest, RecordsAreReadAgainOnlyWhenTheRowsRecordPathChanges)
{
    // The first two pictures share a study and so a record path; the third has its own.
    writeQueue("dcm_print_queue.xml", item(picture1) + item(picture2) + item(picture3));
    const CPrintQueueProvider provider;
    EXPECT_EQ(L"Doe", provider.GetValue(0, IndexValue(1)).text());
    savePatient(L"P-1", L"P-1", L"Changed", L"Jane");
    // The rows of one patient and study are served from the records read
    // once; another patient's row reads its own.
    EXPECT_EQ(L"Doe", provider.GetValue(1, IndexValue(1)).text());
    EXPECT_EQ(L"Doe", provider.GetValue(0, IndexValue(1)).text());
    // Reading P-2's row replaces the one cached pair of records, which is why row 0 is read afresh
    // next and shows Changed.
    EXPECT_EQ(L"Roe", provider.GetValue(2, IndexValue(1)).text());
    EXPECT_EQ(L"Changed", provider.GetValue(0, IndexValue(1)).text());

    // FillRecords hands out the cached records, and reads others without
    // touching the cache.
    CEntity patient;
    CEntity study;
    provider.FillRecords(0, patient, study, 0);
    EXPECT_EQ(L"Changed", patient.GetValueString(L"LastName", L""));
    EXPECT_EQ(L"OB", study.GetValueString(L"exam_type", L""));
    savePatient(L"P-2", L"P-2", L"Renamed", L"Ann");
    provider.FillRecords(2, patient, study, 0);
    EXPECT_EQ(L"Renamed", patient.GetValueString(L"LastName", L""));
    EXPECT_EQ(L"Generic", study.GetValueString(L"exam_type", L""));
    EXPECT_EQ(L"Changed", provider.GetValue(1, IndexValue(1)).text()) << "the cache still holds P-1";
    // Row 7 does not exist. Both entities keep what the call before put into them.
    provider.FillRecords(7, patient, study, 0);
    EXPECT_EQ(L"Renamed", patient.GetValueString(L"LastName", L"")) << "a row outside the items fills nothing";
}

TEST_F(DicomQueueListTest, ObjectsWhoseFilesAreGoneLeaveTheFileAtConstruction)
{
    const std::wstring gone = study1 + L"/gone.png";
    writeQueue("dcm_print_queue.xml", item(picture1) + item(gone) + item(picture2));
    writeQueue("dcm_storage_queue.xml", item(gone) + item(picture3), "storage");
    writeQueue("dcm_storage_failed.xml", item(picture2) + item(gone), "failed");
    int printRows = 0;
    int failedRows = 0;
    const auto lines = LogLineCapture::during([&] {
        // Constructing the provider is enough to prune the file; GetCount then counts what is
        // left.
        printRows = CPrintQueueProvider().GetCount();
        CStorageFailedItemProvider failed;
        failedRows = failed.GetCount();
        EXPECT_EQ(0, failed.CanDelete());
        // A Yes is ready, so if Delete asked at all, it would be noted in questions; the failed
        // list must refuse without asking.
        answers = {IDYES};
        EXPECT_EQ(0, failed.Delete({0}));
        EXPECT_TRUE(questions.empty());
        EXPECT_EQ(L"P-1", failed.GetValue(0, IndexValue(0)).text());
    });
    EXPECT_EQ(2, printRows);
    EXPECT_EQ(1, failedRows);
    // One line for each file that named the object, and no warnings besides these three.
    EXPECT_EQ(3u, linesWith(lines, L"Object " + gone + L" is no longer existing and removed from queue.").size());
    EXPECT_EQ(3u, linesWith(lines, L"|LOG_WARN|").size());
    EXPECT_EQ("2", xpath("dcm_print_queue.xml", "count(/queue/item)"));
    EXPECT_EQ("0", xpath("dcm_print_queue.xml", "count(//item[contains(@object,'gone')])"));
    EXPECT_EQ("1", xpath("dcm_storage_queue.xml", "count(/storage/item)")) << "the failed list prunes the queue too";
    EXPECT_EQ("1", xpath("dcm_storage_failed.xml", "count(/failed/item)"));
    EXPECT_EQ("0", xpath("dcm_storage_failed.xml", "count(//item[contains(@object,'gone')])"));
}

TEST_F(DicomQueueListTest, DeleteAsksAndRemovesOnlyTheRowsEntriesKeepingWhatWasQueuedMeanwhile)
{
    // The root is queue here and storage in other tests; rows are found under either name.
    writeQueue("dcm_storage_queue.xml", item(picture1) + item(picture2) + item(picture3));
    CStorageQueueProvider provider;
    CountNotices notices;
    provider.AddConsumer(&notices);
    EXPECT_EQ(0, provider.Delete({}));
    EXPECT_TRUE(questions.empty()) << "no rows: no question";

    answers = {IDNO};
    // Declining changes neither the file nor the rows, and sends no notice.
    EXPECT_EQ(0, provider.Delete({0}));
    ASSERT_EQ(1u, questions.size());
    EXPECT_EQ(L"Delete this item?", questions[0]);
    EXPECT_EQ(static_cast<UINT>(MB_ICONQUESTION), icons[0]);
    EXPECT_EQ("3", xpath("dcm_storage_queue.xml", "count(/queue/item)"));
    EXPECT_EQ(3, provider.GetCount());
    EXPECT_TRUE(notices.counts.empty());

    // The DICOM library queues another picture while the list is open.
    const std::wstring added = study2 + L"/08-30-00.png";
    // The file must exist, or the item would be dropped as gone when the list is read again.
    touch(added);
    ASSERT_TRUE(DicomQueueFile::Storage(root()).Add({added}));
    answers = {IDYES};
    // Rows 0 and 2 are picture1 and picture3 as the list showed them. The file holds four items by
    // now, so the entries are removed from its current content, which leaves picture2 and the new
    // one.
    EXPECT_EQ(1, provider.Delete({0, 2}));
    ASSERT_EQ(2u, questions.size());
    EXPECT_EQ(L"Delete 2 items?", questions[1]);
    EXPECT_EQ("2", xpath("dcm_storage_queue.xml", "count(/queue/item)"));
    EXPECT_EQ("1", xpath("dcm_storage_queue.xml", "count(/queue/item[@object='" + platform::toUtf8(picture2) + "'])"));
    EXPECT_EQ("1", xpath("dcm_storage_queue.xml", "count(/queue/item[@object='" + platform::toUtf8(added) + "'])"));
    // One notice for the whole deletion, not one per row, with -1 instead of a row count.
    EXPECT_EQ(std::vector<int>{-1}, notices.counts);
    ASSERT_EQ(2, provider.GetCount()) << "the list shows the file as it now stands";
    EXPECT_EQ(L"P-1", provider.GetValue(0, IndexValue(0)).text());
    EXPECT_EQ(L"P-2", provider.GetValue(1, IndexValue(0)).text());
    // The provider keeps a pointer to notices, which is declared after it and so destroyed first.
    provider.RemoveConsumer(&notices);
}

TEST_F(DicomQueueListTest, DeletingRowsRemovesTheObjectsKeptForThemButNeverAStudysPicture)
{
    // An object in this folder was made for the queue alone, so it goes with its row; picture1
    // belongs to a study and loses only its queue entry.
    const std::wstring kept = root() + L".~DicomObjects/1.2.826.0.1.3680043.2.99.5.dcm";
    touch(kept);
    writeQueue("dcm_print_queue.xml", item(kept) + item(picture1));
    CPrintQueueProvider provider;
    ASSERT_EQ(2, provider.GetCount());
    answers = {IDYES};
    EXPECT_EQ(1, provider.Delete({0, 1}));
    EXPECT_EQ(0, provider.GetCount());
    EXPECT_FALSE(std::filesystem::exists(platform::toPath(kept)));
    EXPECT_TRUE(std::filesystem::exists(platform::toPath(picture1)));
}

TEST_F(DicomQueueListTest, TheStorageQueueIsReadAsTheDicomLibraryWritesIt)
{
    const std::wstring section = L"Settings\\DICOM\\Store";
    sysutil::WriteProfileStringW(section.c_str(), L"AETitle", L"NOBODY");
    sysutil::WriteProfileStringW(section.c_str(), L"Host", L"127.0.0.1");
    sysutil::WriteProfileInt(section.c_str(), L"Port", dicomFreePort());
    // A real image replaces the one byte written by touch, because the DICOM service is to work on
    // it.
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdWString(picture3));
    CDicomStore* store = CDicomStore::Create();
    ASSERT_NE(nullptr, store);
    ASSERT_TRUE(DicomSendRequest::Post(store->m_nThreadID, CDicomStore::kStoreFiles, 1, {picture3}));
    ASSERT_TRUE(platform::postThreadMessage(store->m_nThreadID, CDicomStore::kProcessQueue, 0, 0));
    // Ending the service lets it finish the work it was given first.
    CDicomStore::Destroy();

    const CStorageQueueProvider provider;
    ASSERT_EQ(1, provider.GetCount());
    EXPECT_EQ(L"P-2", provider.GetValue(0, IndexValue(0)).text());
    EXPECT_EQ(L"Roe", provider.GetValue(0, IndexValue(1)).text());
    // The two messages above, storing the file and processing the queue, add up to 2 attempts.
    EXPECT_EQ(L"2", provider.GetValue(0, IndexValue(7)).text());
    EXPECT_EQ(L"NOBODY", provider.GetValue(0, IndexValue(9)).text());
    const IndexValue attempt = provider.GetValue(0, IndexValue(6));
    ASSERT_EQ(IndexValue::Kind::Date, attempt.kind());
    EXPECT_EQ(COleDateTime::valid, attempt.date().GetStatus());
    EXPECT_EQ(L"US", provider.GetValue(0, IndexValue(8)).text());
}

TEST_F(DicomQueueListTest, AQueueFileThatIsMissingOrBrokenGivesNoRows)
{
    // No queue file has been written yet, and a missing one counts as empty.
    EXPECT_EQ(0, CPrintQueueProvider().GetCount());
    // Cut off in the middle of an attribute, so it can't be parsed.
    scratch.store("patients/dcm_storage_queue.xml", "<storage><item object=");
    EXPECT_EQ(0, CStorageQueueProvider().GetCount());
    EXPECT_EQ(0, CStorageFailedItemProvider().GetCount());
}

namespace {

// Holds a list control inside a visible parent window. With LVS_OWNERDATA the list stores no cells
// itself but asks its provider for them. Tests destroy the list before the parent, since a parent
// takes its children down with it.
struct QueueListRig {
    CWnd parent;
    CDynamicListCtrl list;

    QueueListRig()
    {
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 900, 300), nullptr, 0);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(0, 0, 900, 300), &parent, 5);
    }
    std::vector<int> widths() const
    {
        // In column order, so the result can be compared with a customizer's whole set; no columns
        // give an empty vector.
        std::vector<int> result;
        for (int i = 0; i < list.GetHeaderCtrl()->GetItemCount(); ++i)
            result.push_back(list.GetColumnWidth(i));
        return result;
    }
};

} // namespace

TEST_F(DicomQueueListTest, TheQueueColumnSetsBuildFixedColumnsAndKeepTheirLayout)
{
    const struct {
        std::function<IListCtrlCustomizer*()> make;
        const wchar_t* value;
        std::vector<int> widths;
        const wchar_t* firstCaption;
        const wchar_t* lastCaption;
    } cases[] = {
        {[] { return new CPrintQueueCustomizer; }, L"PrintQueueColumns", {100, 100, 100, 100, 100, 30, 100, 120},
         L"Print ID", L"[!patient.printqueuelist.column.dicomdevice!]"},
        {[] { return new CStorageQueueCustomizer; }, L"StorageQueueColumns",
         {100, 80, 80, 100, 100, 30, 100, 50, 30, 120}, L"ID", L"[!patient.queuelist.column.dicomdevice!]"},
        {[] { return new CStorageFailedItemCustomizer; }, L"StorageQueueColumns",
         {100, 80, 80, 100, 100, 30, 100, 50, 30, 120}, L"ID", L"[!patient.queuelist.column.dicomdevice!]"},
    };
    for (const auto& c : cases) {
        const std::string name = platform::toUtf8(c.value);
        // The storage and failed lists share the value StorageQueueColumns. Without this, the
        // third round would start from the width 77 saved by the second.
        sysutil::DeleteProfileValue(Patient::kSettingsSection, c.value);
        auto provider = std::make_shared<CStorageQueueProvider>();
        QueueListRig rig;
        rig.list.SetProvider(provider);
        // Set on purpose beforehand: the column set has to clear it, which is checked below.
        rig.list.ModifyStyle(0, LVS_NOSORTHEADER);
        rig.list.SetCustomizer(c.make());
        EXPECT_EQ(c.widths, rig.widths()) << name;
        const int columns = static_cast<int>(c.widths.size());
        HDITEMW heading;
        wchar_t text[80] = {};
        heading.mask = HDI_TEXT | HDI_FORMAT;
        heading.pszText = text;
        heading.cchTextMax = 80;
        ASSERT_TRUE(rig.list.GetHeaderCtrl()->GetItem(0, &heading));
        EXPECT_EQ(std::wstring(c.firstCaption), text) << name;
        ASSERT_TRUE(rig.list.GetHeaderCtrl()->GetItem(columns - 1, &heading));
        EXPECT_EQ(std::wstring(c.lastCaption), text) << name;
        for (int i = 0; i < columns; ++i) {
            EXPECT_EQ(LVCFMT_LEFT, rig.list.GetColumnFormat(i)) << name;
            EXPECT_EQ(-1, rig.list.GetSortHeader().GetSortImage(i)) << name;
        }
        EXPECT_FALSE(rig.list.GetStyle() & LVS_NOSORTHEADER) << name;
        EXPECT_FALSE(rig.list.GetHeaderCtrl()->GetStyle() & HDS_BUTTONS) << name;
        EXPECT_EQ(-1, rig.list.GetSortColumn(false)) << name;
        // A heading click sorts nothing.
        CRect first;
        // Ten pixels in from the left edge lands on heading 1 itself, not on the divider between
        // columns.
        rig.list.GetSortHeader().GetItemRect(1, &first);
        QTest::mouseClick(rig.list.GetSortHeader().widget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(first.left + 10, first.top + 5));
        EXPECT_EQ(-1, rig.list.GetSortColumn(false)) << name;

        rig.list.SetColumnWidth(2, 77);
        // Taking the customizer away saves the layout and removes the columns.
        rig.list.SetCustomizer(nullptr);
        EXPECT_EQ(0, rig.list.GetHeaderCtrl()->GetItemCount()) << name;
        unsigned char* saved = nullptr;
        unsigned long length = 0;
        ASSERT_TRUE(sysutil::GetProfileBinary(Patient::kSettingsSection, c.value, &saved, &length)) << name;
        // Four bytes plus eight per column: 68 for the 8 print columns, 84 for the 10 storage
        // columns.
        EXPECT_EQ(4u + 8u * static_cast<unsigned>(columns), length) << name;
        // GetProfileBinary hands the buffer over to the caller.
        delete[] saved;
        rig.list.SetCustomizer(c.make());
        // Only column 2 differs from the defaults, so a restored layout is told apart from a fresh
        // one.
        std::vector<int> restored = c.widths;
        restored[2] = 77;
        EXPECT_EQ(restored, rig.widths()) << name;
        rig.list.DestroyWindow();
        rig.parent.DestroyWindow();
    }
}

TEST_F(DicomQueueListTest, TheQueueListShowsTheRowsCells)
{
    writeQueue("dcm_storage_queue.xml",
               item(picture1, L"<attempt laststorageattempt=\"20140315101112\" storageattempts=\"2\" scp=\"A\"/>"));
    auto provider = std::make_shared<CStorageQueueProvider>();
    QueueListRig rig;
    rig.list.SetProvider(provider);
    rig.list.SetCustomizer(new CStorageQueueCustomizer);
    // The same -1 that a provider sends after a deletion; on it the list takes its row count from
    // the provider anew.
    rig.list.OnDataChanged(-1);
    ASSERT_EQ(1, rig.list.GetItemCount());
    EXPECT_EQ(L"Doe", rig.list.GetItemText(0, 1));
    EXPECT_EQ(L"2", rig.list.GetItemText(0, 7));
    EXPECT_EQ(L"A", rig.list.GetItemText(0, 9));
    rig.list.DestroyWindow();
    rig.parent.DestroyWindow();
}
