/*
 * Drives the export dialog against simulated disc writers, a fake set of block devices and a mount
 * table that the tests rewrite while the dialog is open. The fixture builds the string table,
 * writers, burner and drives first, and then a test calls open(). After that, mount() changes what
 * is plugged in and tick() makes the dialog notice it. Tests that send hand a queue to the burner,
 * click Send, and check the files on the stick or in the writer's image file. Message boxes go to
 * an answerer shared by the process, so a test that installs one also removes it.
 */
#include "ReviewRig.h"

#include "commonui/IStateChangeConsumer.h"
#include "platform/FakeDriveSystem.h"
#include "platform/disc/SimulatedDiscKit.h"
#include "platform/gui/CButton.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/LogLineCapture.h"
#include "widgets/CFileQueue.h"
#include "studyreview/CBurnDlg.h"
#include "studyreview/StudyreviewResourceState.h"
#include "sysutil/sysutil.h"
#include "utility/FileSize.h"
#include "widgets/disc/CStarDiscBurn.h"

#include <QAbstractButton>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <cwctype>

namespace {

constexpr const wchar_t* kArchive = L"Settings\\Patient";
constexpr const char* kDialogStrings = "studyreview.burndlg.title=Export\n"
                                       "studyreview.burndlg.cdwriter=CD Writer\n"
                                       "studyreview.burndlg.cddvdwriter=DVD Writer\n"
                                       "studyreview.burndlg.dicomstoreserver=DICOM Storage\n"
                                       "studyreview.burndlg.dicomprintserver=DICOM Print\n"
                                       "studyreview.burndlg.removabledevice=Removable %s %s\n"
                                       "studyreview.burndlg.localdisk=Disk %s %s\n"
                                       "studyreview.burndlg.netdrive=Network %s %s\n"
                                       "studyreview.burndlg.archivecomplete=Exported\n"
                                       "studyreview.burndlg.examexportfailed=Export to %s failed\n"
                                       "widgets.burn.nomediamsgtitle=No room\n"
                                       "widgets.burn.removablefreespaceerrormsg=%s: %s has %d MB, %d MB needed\n";

const FakeBlockDevice kSystemDisk{"sda1", "sda", "8:1", false, "ata"};
// Carries the same flag and bus as the stick but is mounted at /data. The tests expect it to stay
// out of the destination list, so removable hardware alone does not make a row.
const FakeBlockDevice kDataDisk{"sdb1", "sdb", "8:17", true, "usb", "DATA"};
const FakeBlockDevice kDvd{"sr0", "sr0", "11:0", true, "ata"};
const FakeBlockDevice kSpare{"nvme0n1p1", "nvme0n1", "259:1", false, nullptr};
const FakeBlockDevice kStick{"sdd1", "sdd", "8:49", true, "usb", "MYSTICK"};

// Records the text-input state the dialog raises.
class TextInputEvents : public ISystemStateConsumer {
public:
    // One entry for each text-input change, in order of arrival; other state codes are dropped.
    std::vector<bool> events;
    void OnStateChange(ESystemStateChange code, bool on) override
    {
        if (code == eSystemTextInput)
            events.push_back(on);
    }
};

class ExportDialog : public ::testing::Test {
protected:
    ExportDialog()
    {
        // The labels and messages the tests compare come from this table, so it is loaded before a
        // dialog exists. Changing a pattern in kDialogStrings means changing the expected texts
        // too.
        KvzTString::loadStringTable(rig.scratch.write("strings.txt", std::string(kReviewStrings) + kDialogStrings));
        for (const std::string name : {"writer0", "writer1"}) {
            platform::SimulatedDrive drive;
            // The two writers differ in the third number of the address, 2 for writer0 and 3 for
            // writer1, so that they count as separate drives.
            drive.address = {1, 0, static_cast<uint8_t>(name == "writer0" ? 2 : 3), 0};
            drive.root = (rig.scratch.path() / name).string();
            // What is burned on a drive ends up in this file, which lets a test tell from the
            // file's existence which writer was used.
            drive.imageFile = (rig.scratch.path() / (name + ".iso")).string();
            std::filesystem::create_directories(drive.root);
            state->drives.push_back(drive);
        }
        // The lambda keeps its own shared pointer to the state, so each kit it makes sees the same
        // two drives. It is installed before the burner is built, so a kit requested during
        // construction is already a simulated one.
        CStarDiscBurn::SetDiscKitFactory([state = state] { return std::make_unique<platform::SimulatedDiscKit>(state); });
        burner = std::make_unique<CStarDiscBurn>();
        for (const FakeBlockDevice& device : {kSystemDisk, kDataDisk, kDvd, kSpare, kStick})
            drives.add(device);
        // The stick is a real directory in scratch space, so copying to it and measuring its
        // volume work on an actual file system.
        stick = (drives.scratch.path() / "stick").string();
        std::filesystem::create_directories(stick);
        mount(false);
    }
    ~ExportDialog() override
    {
        // The dialog was given a raw pointer to the burner, so it goes first. The factory is
        // static and would otherwise carry this test's drives into the next one.
        dialog.reset();
        burner.reset();
        CStarDiscBurn::SetDiscKitFactory({});
    }

    // The system's disks, a DVD, a spare internal disk, and the stick when plugged.
    void mount(bool withStick)
    {
        // The whole table is written on each call, so mount(false) removes the stick simply by
        // leaving its line out. The dialog does not learn of the change until the next tick().
        drives.mounts("/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /data vfat rw 0 0\n/dev/sr0 /media/dvd iso9660 ro 0 0\n"
                      "/dev/nvme0n1p1 /spare ext4 rw 0 0\n" +
                      (withStick ? "/dev/sdd1 " + stick + " vfat rw 0 0\n" : std::string()));
    }
    void open(bool withStore = true)
    {
        dialog = std::make_unique<CBurnDlg>(nullptr);
        // The burner and the store are set before Create, because the rows expected right after
        // opening already depend on them.
        dialog->SetBurner(burner.get());
        // The pointer leads to an int, not to a store. It serves to make the DICOM row appear; a
        // test must not send to that row, since using the pointer as a store would be undefined.
        if (withStore)
            dialog->m_pDicomStore = reinterpret_cast<CDicomStore*>(&storeStandIn);
        const studyreview::CManageDllResourceState resources;
        // A failing ASSERT leaves this helper but not the test that called it, so the test would
        // go on with a dialog that has no window.
        ASSERT_TRUE(dialog->Create(CBurnDlg::kTemplateId, nullptr));
    }
    // Delivers the timer message directly, so the refresh is finished when this returns and no
    // test has to wait for the real timer.
    void tick() { dialog->SendMessage(WM_TIMER, CBurnDlg::kRefreshTimer); }
    std::vector<std::wstring> entries() const
    {
        std::vector<std::wstring> texts;
        for (int row = 0; row < dialog->Destinations().GetItemCount(); ++row)
            texts.push_back(dialog->Destinations().GetItemText(row, 0));
        return texts;
    }
    int selected() const { return dialog->Destinations().GetNextItem(-1, LVNI_SELECTED); }
    void select(int row) { dialog->Destinations().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED); }
    bool enabled(UINT id) const { return dialog->GetDlgItem(static_cast<int>(id))->IsWindowEnabled(); }
    void click(UINT id) { qobject_cast<QAbstractButton*>(dialog->GetDlgItem(static_cast<int>(id))->widget())->click(); }
    // Follows the pattern "Removable %s %s" with the root and the volume label. For a stick at
    // /tmp/a/stick the text is "Removable /tmp/a/stick/ MYSTICK"; the closing slash is part of the
    // root the dialog shows.
    std::wstring stickLabel() const { return L"Removable " + std::filesystem::path(stick + "/").wstring() + L" MYSTICK"; }

    ReviewRig rig;
    FakeDriveSystem drives;
    std::string stick;
    std::shared_ptr<platform::SimulatedDiscState> state = std::make_shared<platform::SimulatedDiscState>();
    std::unique_ptr<CStarDiscBurn> burner;
    std::unique_ptr<CBurnDlg> dialog;
    int storeStandIn = 0;
};

// From top to bottom the rows are the store, writer1 and writer0, so writer zero is the last row
// and not the first. Tests that pick rows by number rely on this order.
TEST_F(ExportDialog, ListsTheServicesAboveTheWritersAndSelectsWriterZero)
{
    open();
    const std::vector<std::wstring> texts = entries();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], L"DICOM Storage");
    EXPECT_NE(texts[1].find(L"writer1"), std::wstring::npos);
    EXPECT_NE(texts[2].find(L"writer0"), std::wstring::npos);
    EXPECT_EQ(texts[2].front(), L'[');
    EXPECT_EQ(selected(), 2);
    // The cast compares the low 32 bits of the row's parameter, whatever the width or sign of the
    // type that holds it.
    EXPECT_EQ(static_cast<std::uint32_t>(dialog->Destinations().GetItemParam(2)), CBurnDlg::kWriterCode);
}

TEST_F(ExportDialog, AStickAppearsAtTheNextTickAndGoesAtTheOneAfterItsRemoval)
{
    open();
    // A refresh with just the fixed drives mounted must add nothing, so the row that appears later
    // can be put down to the stick.
    tick();
    EXPECT_EQ(entries().size(), 3u) << "no system, DVD or internal drive is a destination";
    mount(true);
    tick();
    ASSERT_EQ(entries().size(), 4u);
    EXPECT_EQ(entries()[0], stickLabel());
    // The stick's row goes in at the top and pushes the three others down by one.
    EXPECT_EQ(dialog->Destinations().GetItemParam(0), 0);
    mount(false);
    tick();
    EXPECT_EQ(entries().size(), 3u);
}

TEST_F(ExportDialog, TheRememberedDestinationIsSelectedOnce)
{
    // The destination is remembered by its row text, so the stored string has to match the label
    // exactly, slash included.
    sysutil::WriteProfileStringW(kArchive, L"ArchiveDefaultDestination", stickLabel().c_str());
    mount(true);
    open();
    tick();
    EXPECT_EQ(selected(), 0);
    // The user's own choice has to survive the next refresh. If the remembered text were applied
    // at each tick, the selection would jump back to row 0.
    select(1);
    tick();
    EXPECT_EQ(selected(), 1);
}

TEST_F(ExportDialog, ServiceDestinationsDisableTheOptionsAndDrivesEnableThem)
{
    mount(true);
    open();
    tick();
    ASSERT_EQ(entries()[1], L"DICOM Storage");
    // With the stick in row 0 the store has moved to row 1. Going back to row 0 afterwards shows
    // that the options are switched on again, not just left alone.
    select(1);
    EXPECT_FALSE(enabled(CBurnDlg::kMetaDataId));
    EXPECT_FALSE(enabled(CBurnDlg::kPrivacyId));
    EXPECT_FALSE(enabled(CBurnDlg::kConversionId));
    select(0);
    EXPECT_TRUE(enabled(CBurnDlg::kMetaDataId));
    EXPECT_TRUE(enabled(CBurnDlg::kPrivacyId));
    EXPECT_TRUE(enabled(CBurnDlg::kConversionId));
}

TEST_F(ExportDialog, IncludeMetaDataDisablesTheFolderName)
{
    open();
    ASSERT_TRUE(dialog->IsDlgButtonChecked(CBurnDlg::kMetaDataId));
    EXPECT_FALSE(enabled(CBurnDlg::kFolderNameId));
    // The first click clears the box that starts out checked, and the second sets it again, so
    // both directions are covered.
    click(CBurnDlg::kMetaDataId);
    EXPECT_TRUE(enabled(CBurnDlg::kFolderNameId));
    click(CBurnDlg::kMetaDataId);
    EXPECT_FALSE(enabled(CBurnDlg::kFolderNameId));
}

TEST_F(ExportDialog, SavedSettingsOpenTheNextDialog)
{
    // A comma separates the folder names, so this string gives two entries, and {PATID} is listed
    // as written, without being filled in.
    sysutil::WriteProfileStringW(kArchive, L"ArchiveFolderOptions", L"Exports,{PATID}");
    open();
    ASSERT_EQ(dialog->FolderNames().GetCount(), 2);
    EXPECT_EQ(dialog->FolderNames().GetLBText(0), L"Exports");
    EXPECT_EQ(dialog->FolderNames().GetLBText(1), L"{PATID}");
    EXPECT_EQ(dialog->Conversion().GetLBText(dialog->Conversion().GetCurSel()), L"PNG");
    // Index 3 is GIF, as the reopened dialog shows at the end. The profile stores the index and
    // not the text, so reordering the list would change the meaning of saved settings.
    dialog->Conversion().SetCurSel(3);
    click(CBurnDlg::kSaveSettingsId);
    EXPECT_EQ(sysutil::GetProfileIntW(kArchive, L"ArchiveDefaultConvert", -1), 3);
    EXPECT_EQ(sysutil::GetProfileIntW(kArchive, L"ArchiveDefaultMetaData", -1), 1);
    EXPECT_EQ(sysutil::GetProfileStringW(kArchive, L"ArchiveDefaultCustomFolder", L""), L"KestravaOrvena");
    // open() builds the new dialog before the old object is released, so the old window is
    // destroyed here first.
    dialog->DestroyWindow();
    open();
    EXPECT_EQ(dialog->Conversion().GetLBText(dialog->Conversion().GetCurSel()), L"GIF");
}

TEST_F(ExportDialog, SendCopiesTheQueueToTheDriveAndSaysHowItWent)
{
    const auto patient = rig.patient("p1", ReviewRig::person("First", "P1"));
    ReviewRig::study(patient, "s1", ReviewRig::studyRecord("s1", {2026, 3, 1}), 2);
    CFileQueue queue;
    queue.AddStudyToQueue((patient / "s1").wstring().c_str());
    // The burner holds just a pointer, so the queue has to stay alive until the send is done.
    burner->m_queue = &queue;
    std::vector<std::wstring> boxes;
    platform::gui::setMessageBoxAnswerer([&boxes](const platform::gui::MessageBoxRequest& box) {
        boxes.push_back(box.text);
        return IDOK;
    });
    mount(true);
    open();
    tick();
    select(0);
    const auto lines = LogLineCapture::during([&] { click(CBurnDlg::kSendId); });
    // The burner lays the study out under its folders below the file system's root.
    const std::filesystem::path copied = std::filesystem::path(stick) / patient.relative_path() / "s1";
    // The study was made with two images, numbered from 0, so image1.png is the last one and its
    // presence shows that the copy did not stop early.
    EXPECT_TRUE(std::filesystem::exists(copied / "image1.png"));
    EXPECT_TRUE(std::filesystem::exists(copied / "study.xml"));
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Exported"}));
    EXPECT_EQ(linesWith(lines, L"Transfer took ").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"CBurnDlg").size(), 0u);
    EXPECT_EQ(linesWith(lines, L"burndlg.OnSend").size(), 2u);
    // After a send the list refresh is set to one second.
    EXPECT_EQ(dialog->TimerElapse(CBurnDlg::kRefreshTimer), 1000u);

    // A stick whose root can take no folder.
    std::filesystem::remove_all(stick);
    // A plain file now stands where the stick's directory was, so no folder can be created below
    // it. The mount table is unchanged and the row stays selected, so the second click goes to the
    // same destination.
    std::ofstream(stick) << "x";
    boxes.clear();
    click(CBurnDlg::kSendId);
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Export to " + std::filesystem::path(stick + "/").wstring() + L" failed"}));
    // The answerer refers to the local vector of texts and must be gone before that vector is.
    platform::gui::setMessageBoxAnswerer({});
}

TEST_F(ExportDialog, ADriveWithLessRoomThanTheQueueIsWarnedOfAndSendStillRuns)
{
    // A sparse file larger than the stick's whole volume, whatever else
    // frees room on it meanwhile.
    mount(true);
    const kvz::FileSize volume = kvz::FileSize::diskSize(std::filesystem::path(stick).wstring());
    ASSERT_TRUE(volume.isValid());
    const std::filesystem::path big = rig.scratch.path() / "big.png";
    std::ofstream(big) << "x";
    // Sets the length to one GiB more than the volume holds: a 100 GiB volume gives a 101 GiB
    // file. Where sparse files are supported, this takes almost no real space.
    std::filesystem::resize_file(big, volume.totalBytes() + (1ull << 30));
    CFileQueue queue;
    queue.AddToQueue(big.wstring().c_str());
    burner->m_queue = &queue;
    open();
    tick();
    ASSERT_EQ(entries()[0], stickLabel());
    // Selecting the row is what sets off the check for room, so the capture surrounds the
    // selection and not a click on Send.
    const auto lines = LogLineCapture::during([&] { select(0); });
    const auto warned = linesWith(lines, L"No room - ");
    ASSERT_EQ(warned.size(), 1u);
    const std::wstring root = std::filesystem::path(stick + "/").wstring();
    // The free room itself moves with whatever else writes to the same disk:
    // the line names the drive and a size in megabytes.
    const std::wstring start = root + L": " + root + L" has ";
    // The root appears twice, once as the message title's subject and once in the sentence, as in
    // "/x/stick/: /x/stick/ has 512 MB, 1536 MB needed". What follows must then begin with a
    // digit.
    const std::size_t at = warned[0].find(start);
    ASSERT_NE(at, std::wstring::npos) << warned[0];
    const std::wstring size = warned[0].substr(at + start.size());
    EXPECT_TRUE(!size.empty() && std::iswdigit(size[0]) && size.find(L" MB") != std::wstring::npos) << warned[0];
    EXPECT_TRUE(dialog->GetDlgItem(CBurnDlg::kSendId)->IsWindowEnabled());
}

// A program's standard output.
std::string outputOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Fails when the program cannot be started or runs longer than 30 seconds, and then returns
    // whatever was read, perhaps nothing. The burn test therefore needs xorriso and isoinfo
    // installed.
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    return process.readAllStandardOutput().toStdString();
}

TEST_F(ExportDialog, SendBurnsTheQueueOnTheChosenWriter)
{
    const auto patient = rig.patient("p1", ReviewRig::person("First", "P1"));
    ReviewRig::study(patient, "s1", ReviewRig::studyRecord("s1", {2026, 3, 1}), 1);
    CFileQueue queue;
    queue.AddStudyToQueue((patient / "s1").wstring().c_str());
    burner->m_queue = &queue;
    platform::gui::setMessageBoxAnswerer([](const platform::gui::MessageBoxRequest&) { return IDOK; });
    // Without a store the rows are writer1 and writer0, so the preselected writer zero is row 1
    // here and not row 2.
    open(false);
    ASSERT_EQ(selected(), 1);
    click(CBurnDlg::kSendId);
    platform::gui::setMessageBoxAnswerer({});
    const QString image = QString::fromStdString((rig.scratch.path() / "writer0.iso").string());
    ASSERT_TRUE(std::filesystem::exists(image.toStdString()));
    EXPECT_FALSE(std::filesystem::exists((rig.scratch.path() / "writer1.iso").string()));
    // NEVER keeps xorriso going after a problem it reports, so the listing can still be judged.
    // Its output is attached to the checks for that reason.
    const std::string found = outputOf("xorriso", {"-abort_on", "NEVER", "-indev", image, "-find", "/", "-type", "f"});
    EXPECT_NE(found.find("image0.png"), std::string::npos) << found;
    EXPECT_NE(found.find("study.xml"), std::string::npos) << found;
    // The -J option reads the Joliet names, a separate directory tree in the image, so this checks
    // that long names are present there as well.
    const std::string listing = outputOf("isoinfo", {"-J", "-l", "-i", image});
    EXPECT_NE(listing.find("image0.png"), std::string::npos) << listing;
}

TEST_F(ExportDialog, TheTextInputStateIsOnWhileTheDialogRuns)
{
    TextInputEvents events;
    CBurnDlg modal(nullptr);
    modal.SetBurner(burner.get());
    std::vector<bool> whileOpen;
    // DoModal blocks, so the snapshot is taken from inside its event loop. The same callback ends
    // the dialog; without that the test would hang.
    QTimer::singleShot(0, [&] {
        whileOpen = events.events;
        modal.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(modal.DoModal(), IDCANCEL);
    EXPECT_EQ(whileOpen, (std::vector<bool>{true}));
    EXPECT_EQ(events.events, (std::vector<bool>{true, false}));
}

} // namespace
