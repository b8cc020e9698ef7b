/*
 * Checks worklist queries from end to end against wlmscpfs, which serves entry files that the
 * tests write before they start it. The query helper posts a message to the service's thread and
 * pumps messages until an ending event comes in; the answers are then read from the CDicomWorklist
 * object by index. How a query went is told by the notices the window received, with the event in
 * wParam and a detail in lParam. Keys, peer and limits have to be set before the step that uses
 * them.
 */
#include "DicomToolFixture.h"
#include "WorklistFiles.h"

#include "foundation/CEntity.h"
#include "platform/ThreadMessage.h"
#include "dicom/CDicomWorklist.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace {

// A worklist folder for wlmscpfs: one sub-folder per called AE title, each
// entry a DICOM file made from a dump with dump2dcm.
class WorklistServiceTest : public DicomServiceTest {
protected:
    void SetUp() override
    {
        DicomServiceTest::SetUp();
        std::filesystem::create_directories(scratch.path() / "worklists" / "WLSCP");
        // wlmscpfs needs a file of this name in each title's folder, which it locks while it reads
        // the entries; without it the folder is not served. The folder's name must equal the title
        // passed to setPeer.
        std::ofstream(scratch.path() / "worklists" / "WLSCP" / "lockfile").put('\n');
    }
    void TearDown() override
    {
        // The service sends its notices to the fixture's window, so it is ended before the base
        // class cleans up.
        CDicomWorklist::Destroy();
        DicomServiceTest::TearDown();
    }

    // A failing ASSERT leaves only this helper: the test is marked as failed but goes on with the
    // entry missing.
    void addEntry(const WorklistTestEntry& entry, const char* characterSet = "ISO_IR 192")
    {
        ASSERT_TRUE(writeWorklistEntry(scratch.path() / "worklists" / "WLSCP", entry, characterSet));
    }

    // Each answer carries the character set its file names.
    std::unique_ptr<DicomTool> startServer()
    {
        // The path given is the parent of WLSCP; the server chooses the sub-folder by the title it
        // is called with.
        auto tool = std::make_unique<DicomTool>(QStringList{
            "wlmscpfs", "-csk", "-dfp", QString::fromStdString((scratch.path() / "worklists").string())});
        return tool;
    }

    // The peer has to be set first, because Create returns null when there is none.
    CDicomWorklist* startWorklist(int port)
    {
        setPeer(L"Worklist", L"WLSCP", port);
        return CDicomWorklist::Create(window);
    }

    // The message carries no keys, so they are stored in the service before it is posted. Old
    // notices are cleared so that the ending of an earlier query cannot stop the wait. True means
    // only that the query ended, even by failing; callers look at events() to see how.
    bool query(CDicomWorklist& worklist, const WLSearchFields& keys)
    {
        worklist.SetSearchKeys(keys);
        notices.clear();
        EXPECT_TRUE(platform::postThreadMessage(worklist.m_nThreadID, CDicomWorklist::kQueryMessage, 0, 0));
        return pumpUntil([this] {
            return !notices.empty()
                && (notices.back().wParam == CDicomWorklist::kEventEnded
                    || notices.back().wParam == CDicomWorklist::kEventFailed);
        });
    }

    std::vector<WPARAM> events() const
    {
        std::vector<WPARAM> result;
        for (const Notice& notice : notices) {
            EXPECT_EQ(WM_DICOM_WORKLIST_EVENT, notice.message);
            result.push_back(notice.wParam);
        }
        return result;
    }
};

const WorklistTestEntry kJane{"PID-17", "Doe^Jane^Ann", "19800214", "ACC1", "1.2.826.0.1.3680043.2.1.1", "20130307",
                              "091500"};
const WorklistTestEntry kJohn{"PID-42", "Roe^John", "19751101", "ACC2", "1.2.826.0.1.3680043.2.1.2", "20130308",
                              "101000"};

} // namespace

TEST_F(WorklistServiceTest, NoPeerMeansNoService)
{
    EXPECT_EQ(nullptr, CDicomWorklist::Create(window));
    EXPECT_EQ(nullptr, CDicomWorklist::m_worklist);
}

TEST_F(WorklistServiceTest, QueryByPatientIdDeliversTheMatchingEntryAsRecords)
{
    addEntry(kJane);
    // The second entry is there to be left out: without it, a service that ignored the patient ID
    // would pass too.
    addEntry(kJohn);
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    CDicomWorklist* worklist = startWorklist(server->port());
    ASSERT_NE(nullptr, worklist);
    EXPECT_EQ(worklist, CDicomWorklist::m_worklist);

    WLSearchFields keys;
    keys.patientId = L"PID-17";
    ASSERT_TRUE(query(*worklist, keys));
    EXPECT_EQ((std::vector<WPARAM>{CDicomWorklist::kEventStarted, CDicomWorklist::kEventResult,
                                   CDicomWorklist::kEventEnded}),
              events());
    EXPECT_EQ(0, notices[1].lParam);
    // An ending with 0 is a complete one; the test of the limit gets 3 here, and a failed
    // connection reports 1.
    EXPECT_EQ(0, notices[2].lParam);
    ASSERT_EQ(1u, worklist->GetWorklistCount());

    CEntity patient(L"patient");
    CEntity study(L"study");
    ASSERT_TRUE(worklist->SavePatientRecord(0, patient));
    ASSERT_TRUE(worklist->SaveStudyRecord(0, study));
    EXPECT_EQ(L"PID-17", patient.GetValueString(L"MasterID"));
    EXPECT_EQ(L"Doe", patient.GetValueString(L"LastName"));
    EXPECT_EQ(L"Jane", patient.GetValueString(L"FirstName"));
    EXPECT_EQ(L"Ann", patient.GetValueString(L"MiddleName"));
    EXPECT_EQ(COleDateTime(1980, 2, 14, 0, 0, 0), patient.GetValueDateTime(L"DOB"));
    EXPECT_EQ(L"ACC1", study.GetValueString(L"AccessionID"));
    EXPECT_EQ(L"1.2.826.0.1.3680043.2.1.1", study.GetValueString(L"WLInstanceID"));
    // Date and time come from two separate attributes of the scheduled step, 20130307 and 091500,
    // and are joined into one value.
    EXPECT_EQ(COleDateTime(2013, 3, 7, 9, 15, 0), study.GetValueDateTime(L"time"));
    EXPECT_EQ(L"RP-ACC1", study.GetValueString(L"ProcedureID"));
    EXPECT_EQ(L"Abdomen survey", study.GetValueString(L"ProcedureDescription"));
    // With a single answer only index 0 is valid, so one past the end and a negative index must
    // both be refused.
    EXPECT_FALSE(worklist->SavePatientRecord(1, patient));
    EXPECT_FALSE(worklist->SaveStudyRecord(-1, study));
}

TEST_F(WorklistServiceTest, EachAnswerIsReadInItsOwnCharacterSet)
{
    // The first two rows are the same name in different bytes: the u with dots is fc in ISO_IR 100
    // but c3 bc in ISO_IR 192, and both must become U+00FC. When adding rows, note that a hex
    // escape takes in all hex digits that follow, so a name going on with a letter from a to f
    // needs its literal split.
    const struct {
        const char* characterSet;
        const char* name;
        const wchar_t* lastName;
        const wchar_t* firstName;
    } cases[] = {
        {"ISO_IR 100", "M\xfcller^Zo\xeb", L"M\u00fcller", L"Zo\u00eb"},
        {"ISO_IR 192", "M\xc3\xbcller^Zo\xc3\xab", L"M\u00fcller", L"Zo\u00eb"},
        {"ISO_IR 144", "\xb8\xd2\xd0\xdd\xde\xd2^\xb8\xd2\xd0\xdd", L"\u0418\u0432\u0430\u043d\u043e\u0432",
         L"\u0418\u0432\u0430\u043d"},
        {"ISO_IR 126", "\xcd\xdf\xea\xef\xf2^\xc1\xed\xdd\xf3\xf4\xe7\xf2", L"\u039d\u03af\u03ba\u03bf\u03c2",
         L"\u0391\u03bd\u03ad\u03c3\u03c4\u03b7\u03c2"},
        // The default repertoire, and a character set the toolkit does not
        // know: the answer still arrives.
        {nullptr, "Doe^Jane", L"Doe", L"Jane"},
        {"ISO_IR 999", "Doe^Jane", L"Doe", L"Jane"},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string id = "PID-" + std::to_string(++number);
        // The accession number also names the entry's file, so it must differ from row to row. The
        // entry holds bare pointers into temporaries, which live just until this call ends.
        addEntry({id.c_str(), c.name, "19800214", ("ACC" + std::to_string(number)).c_str(),
                  "1.2.826.0.1.3680043.2.1.1", "20130307", "091500"},
                 c.characterSet);
    }
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    CDicomWorklist* worklist = startWorklist(server->port());
    ASSERT_NE(nullptr, worklist);
    // Empty keys match every entry, so one query brings all the character sets together.
    ASSERT_TRUE(query(*worklist, {}));
    ASSERT_EQ(std::size(cases), worklist->GetWorklistCount());

    // Keyed by patient ID, so the check does not depend on the order in which the server sends its
    // answers.
    std::map<std::wstring, std::pair<std::wstring, std::wstring>> names;
    for (int i = 0; i < static_cast<int>(worklist->GetWorklistCount()); ++i) {
        CEntity patient(L"patient");
        ASSERT_TRUE(worklist->SavePatientRecord(i, patient));
        names[patient.GetValueString(L"MasterID")] = {patient.GetValueString(L"LastName"),
                                                      patient.GetValueString(L"FirstName")};
    }
    number = 0;
    for (const auto& c : cases) {
        const std::wstring id = L"PID-" + std::to_wstring(++number);
        SCOPED_TRACE(c.characterSet ? c.characterSet : "no character set");
        // An ID that never arrived gives a pair of empty strings here, and the comparison fails
        // without a crash.
        EXPECT_EQ(names[id].first, c.lastName);
        EXPECT_EQ(names[id].second, c.firstName);
    }
}

TEST_F(WorklistServiceTest, MoreAnswersThanTheLimitEndCutShort)
{
    addEntry(kJane);
    addEntry(kJohn);
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    sysutil::WriteProfileInt(L"Settings\\DICOM\\Worklist", L"MaxResults", 1);
    CDicomWorklist* worklist = startWorklist(server->port());
    ASSERT_NE(nullptr, worklist);

    ASSERT_TRUE(query(*worklist, {}));
    EXPECT_EQ((std::vector<WPARAM>{CDicomWorklist::kEventStarted, CDicomWorklist::kEventResult,
                                   CDicomWorklist::kEventEnded}),
              events());
    // Two entries match but the limit is 1: the query still counts as ended, not failed, and 3 is
    // what tells the owner that the list was cut short.
    EXPECT_EQ(3, notices.back().lParam);
    EXPECT_EQ(1u, worklist->GetWorklistCount());
}

TEST_F(WorklistServiceTest, UnreachablePeerFailsAsAConnectionFailure)
{
    CDicomWorklist* worklist = startWorklist(dicomFreePort());
    ASSERT_NE(nullptr, worklist);
    ASSERT_TRUE(query(*worklist, {}));
    // The start is announced before the connection is tried, so an owner sees it even when no peer
    // answers.
    EXPECT_EQ((std::vector<WPARAM>{CDicomWorklist::kEventStarted, CDicomWorklist::kEventFailed}), events());
    EXPECT_EQ(1, notices.back().lParam);
    EXPECT_EQ(0u, worklist->GetWorklistCount());
}

TEST_F(WorklistServiceTest, NoNoticeReachesTheWindowAfterItIsNoLongerTheOwner)
{
    addEntry(kJane);
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    CDicomWorklist* worklist = startWorklist(server->port());
    ASSERT_NE(nullptr, worklist);
    // SetOwner hands back the previous owner. Clearing it before the query is posted means that no
    // notice can already be on its way.
    EXPECT_EQ(window, worklist->SetOwner(nullptr));
    // Posted directly because the query helper would wait for an ending that must not arrive here.
    ASSERT_TRUE(platform::postThreadMessage(worklist->m_nThreadID, CDicomWorklist::kQueryMessage, 0, 0));
    // Ending the service lets the query it took finish first.
    CDicomWorklist::Destroy();
    MSG msg;
    // Notices may still be waiting in the window's queue, so they are dispatched before the list
    // is checked.
    while (platform::peekMessage(msg))
        platform::dispatchMessage(msg);
    EXPECT_TRUE(notices.empty());
}
