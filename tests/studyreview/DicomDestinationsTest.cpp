#include "ReviewRig.h"

#include "../platformdicom/DicomToolFixture.h"
#include "../sysutil/LogLineCapture.h"
#include "dicom/CDicomPrint.h"
#include "dicom/CDicomStore.h"
#include "platform/FakeDriveSystem.h"
#include "platform/disc/SimulatedDiscKit.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/MessageBox.h"
#include "platform/print/SimulatedPrinters.h"
#include "platform/print/SystemPrinters.h"
#include "commonui/CStatusFtpTransfer.h"
#include "Patient/Patient.h"
#include "platform/DateTime.h"
#include "studyreview/IImagePrinter.h"
#include "studyreview/CBurnDlg.h"
#include "studyreview/CDcmDeviceDlg.h"
#include "studyreview/StudyreviewResourceState.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"
#include "widgets/CFileQueue.h"
#include "widgets/disc/CStarDiscBurn.h"

#include <QAbstractButton>
#include <QImage>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr const char* kDicomStrings = "studyreview.burndlg.title=Export\n"
                                      "studyreview.burndlg.cdwriter=CD Writer\n"
                                      "studyreview.burndlg.cddvdwriter=DVD Writer\n"
                                      "studyreview.burndlg.dicomstoreserver=DICOM Storage\n"
                                      "studyreview.burndlg.dicomprintserver=DICOM Print\n"
                                      "studyreview.burndlg.dicomstoreprogress=Sent to the archive\n"
                                      "studyreview.burndlg.dicomprintprogress=Sent to the printer\n"
                                      "studyreview.burndlg.removabledevice=Removable %s %s\n"
                                      "studyreview.burndlg.localdisk=Disk %s %s\n"
                                      "studyreview.burndlg.netdrive=Network %s %s\n"
                                      "studyreview.burndlg.archivecomplete=Exported\n"
                                      "studyreview.burndlg.examexportfailed=Export to %s failed\n"
                                      "studyreview.burndlg.examexportcomplete=Exported to %s\n"
                                      "studyreview.burndlg.examsharingtitle=Share with %s\n"
                                      "studyreview.burndlg.printcomplete=Printed\n"
                                      "studyreview.ftptransferinprogress=Upload running\n"
                                      "dicom.dicomdir.applicationprofile.generalpurpose=General\n"
                                      "dicom.dicomdir.applicationprofile.generalpurposedvd=DVD\n"
                                      "dicom.dicomdir.applicationprofile.usbflash=USB\n"
                                      "dicom.dicomdir.applicationprofile.usidsc=Ultrasound\n";
constexpr const wchar_t* kPatientSection = L"Settings\\Patient";

AEInfo dicomDevice(const wchar_t* name, int isDefault)
{
    AEInfo device;
    device.m_name = name;
    device.m_default = isDefault;
    return device;
}

// Checks the boxes of a device choice as the list does on a click.
void clickDevice(CDcmDeviceDlg& choice, int item, int state)
{
    if (item >= 0 && item < choice.Devices().GetItemCount())
        choice.Devices().SetCheckedState(item, 0, state);
    choice.SendMessage(WM_XLISTCTRL_CHECKBOX_CLICKED, static_cast<WPARAM>(static_cast<std::intptr_t>(item)),
                       (CDcmDeviceDlg::kListId << 16) | 0);
}

class DeviceChoice : public ::testing::Test {
protected:
    // Runs the choice; act sees it open and ends it.
    int run(const std::function<void(CDcmDeviceDlg&)>& act)
    {
        CDcmDeviceDlg choice(&devices, nullptr);
        QTimer::singleShot(0, [&] { act(choice); });
        const studyreview::CManageDllResourceState resources;
        return choice.DoModal();
    }

    ReviewRig rig;
    std::vector<AEInfo> devices{dicomDevice(L"Archive", 0), dicomDevice(L"PACS", 1), dicomDevice(L"Backup", 0)};
};

TEST_F(DeviceChoice, OpensWithTheDefaultDevicesCheckedAndSendWritesTheChecksBack)
{
    std::vector<int> checks;
    std::vector<std::wstring> names;
    const int result = run([&](CDcmDeviceDlg& choice) {
        EXPECT_EQ(choice.GetWindowText(), L"DICOM Server Selection");
        for (int i = 0; i < choice.Devices().GetItemCount(); ++i) {
            checks.push_back(choice.Devices().GetCheckedState(i, 0));
            names.push_back(choice.Devices().GetItemText(i, 1));
        }
        clickDevice(choice, 1, 0);
        clickDevice(choice, 7, 1);
        clickDevice(choice, -1, 1);
        choice.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(checks, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Archive", L"PACS", L"Backup"}));
    ASSERT_EQ(devices.size(), 3u);
    for (const AEInfo& device : devices)
        EXPECT_EQ(device.m_selected, 0) << "a click outside the list changes nothing";
}

TEST_F(DeviceChoice, CancelLeavesTheCallersListAsItWas)
{
    const int result = run([](CDcmDeviceDlg& choice) {
        clickDevice(choice, 0, 1);
        clickDevice(choice, 1, 0);
        choice.SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    for (const AEInfo& device : devices)
        EXPECT_EQ(device.m_selected, 0);
    EXPECT_EQ(devices[1].m_default, 1);
}

// An export dialog whose device choice unchecks the devices named.
class ChoosingBurnDlg : public CBurnDlg {
public:
    using CBurnDlg::CBurnDlg;
    std::vector<std::wstring> uncheck;
    int choices = 0;

protected:
    int RunDeviceChoice(std::vector<AEInfo>& list) override
    {
        ++choices;
        for (AEInfo& device : list)
            device.m_selected =
                std::find(uncheck.begin(), uncheck.end(), device.m_name) == uncheck.end() ? 1 : 0;
        return IDOK;
    }
};

// The image printer of the host, recording what it is asked to print.
class RecordingImagePrinter : public IImagePrinter {
public:
    int PrintImages(const std::vector<CString>& list, const CString& printer) override
    {
        files = list;
        printerName = printer;
        return 1;
    }
    std::vector<CString> files;
    CString printerName;
};

class DicomDestinations : public ::testing::Test {
protected:
    DicomDestinations()
    {
        KvzTString::loadStringTable(rig.scratch.write("strings.txt", std::string(kReviewStrings) + kDicomStrings));
        platform::SimulatedDrive drive;
        drive.address = {1, 0, 2, 0};
        drive.root = (rig.scratch.path() / "writer0").string();
        drive.imageFile = (rig.scratch.path() / "writer0.iso").string();
        std::filesystem::create_directories(drive.root);
        state->drives.push_back(drive);
        CStarDiscBurn::SetDiscKitFactory([state = state] { return std::make_unique<platform::SimulatedDiscKit>(state); });
        burner = std::make_unique<CStarDiscBurn>();
        burner->m_queue = &queue;
        drives.add({"sda1", "sda", "8:1", false, "ata"});
        drives.add({"sdb1", "sdb", "8:17", true, "usb", "DATA"});
        drives.add({"sdd1", "sdd", "8:49", true, "usb", "MYSTICK"});
        stick = (drives.scratch.path() / "stick").string();
        std::filesystem::create_directories(stick);
        drives.mounts("/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /data vfat rw 0 0\n/dev/sdd1 " + stick + " vfat rw 0 0\n");
        platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& box) {
            boxes.push_back(box.text);
            return IDOK;
        });
    }
    ~DicomDestinations() override
    {
        platform::gui::setMessageBoxAnswerer({});
        dialog.reset();
        burner.reset();
        CDicomStore::Destroy();
        CDicomPrint::Destroy();
        CStarDiscBurn::SetDiscKitFactory({});
    }

    void open()
    {
        dialog->SetBurner(burner.get());
        const studyreview::CManageDllResourceState resources;
        ASSERT_TRUE(dialog->Create(CBurnDlg::kTemplateId, nullptr));
    }
    int row(std::uint32_t code) const
    {
        for (int i = 0; i < dialog->Destinations().GetItemCount(); ++i)
            if (static_cast<std::uint32_t>(dialog->Destinations().GetItemParam(i)) == code)
                return i;
        return -1;
    }
    std::vector<std::wstring> entries() const
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < dialog->Destinations().GetItemCount(); ++i)
            texts.push_back(dialog->Destinations().GetItemText(i, 0));
        return texts;
    }
    void select(int item) { dialog->Destinations().SetItemState(item, LVIS_SELECTED, LVIS_SELECTED); }
    void chooseDicomDir()
    {
        dialog->Conversion().SetCurSel(CBurnDlg::kDicomDirFormat);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CBurnDlg::kConversionId, CBN_SELCHANGE));
    }
    std::vector<std::wstring> profiles() const
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < dialog->DicomDirProfiles().GetCount(); ++i)
            texts.push_back(dialog->DicomDirProfiles().GetLBText(i));
        return texts;
    }
    std::wstring chosenProfile() const
    {
        return dialog->DicomDirProfiles().GetLBText(dialog->DicomDirProfiles().GetCurSel());
    }
    void click(UINT id)
    {
        qobject_cast<QAbstractButton*>(dialog->GetDlgItem(static_cast<int>(id))->widget())->click();
    }
    void queueAll(const std::filesystem::path& folder)
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                queue.AddToQueue(entry.path().wstring().c_str());
    }

    ReviewRig rig;
    FakeDriveSystem drives;
    std::string stick;
    std::shared_ptr<platform::SimulatedDiscState> state = std::make_shared<platform::SimulatedDiscState>();
    CFileQueue queue;
    std::unique_ptr<CStarDiscBurn> burner;
    std::unique_ptr<ChoosingBurnDlg> dialog = std::make_unique<ChoosingBurnDlg>(nullptr);
    std::vector<std::wstring> boxes;
};

TEST_F(DicomDestinations, TheProfileBoxOffersThreeProfilesForAWriterAndTwoForADrive)
{
    sysutil::WriteProfileStringW(kPatientSection, L"DICOMDIR_Profile_CD", L"Allgemein");
    open();
    EXPECT_FALSE(dialog->DicomDirProfiles().IsWindowEnabled());
    chooseDicomDir();
    EXPECT_TRUE(dialog->DicomDirProfiles().IsWindowEnabled());
    EXPECT_EQ(profiles(), (std::vector<std::wstring>{L"General", L"DVD", L"Ultrasound"}));
    EXPECT_EQ(chosenProfile(), L"DVD") << "a remembered text that matches none";

    dialog->SendMessage(WM_TIMER, CBurnDlg::kRefreshTimer);
    ASSERT_EQ(row(0), 0);
    select(0);
    EXPECT_EQ(profiles(), (std::vector<std::wstring>{L"USB", L"Ultrasound"}));
    EXPECT_EQ(chosenProfile(), L"USB");
    dialog->DicomDirProfiles().SetCurSel(1);
    click(CBurnDlg::kSaveSettingsId);
    EXPECT_EQ(sysutil::GetProfileStringW(kPatientSection, L"DICOMDIR_Profile_Removable", L""), L"Ultrasound");
    EXPECT_EQ(sysutil::GetProfileStringW(kPatientSection, L"DICOMDIR_Profile_CD", L""), L"Allgemein");
}

TEST_F(DicomDestinations, ADicomDirSendPreparesTheSetStepByStepAndBurnsIt)
{
    const auto patient = rig.patient("p1", ReviewRig::person("First", "P1"));
    ReviewRig::study(patient, "s1", ReviewRig::studyRecord("s1", {2026, 3, 1}), 8);
    queueAll(patient);
    ASSERT_EQ(queue.GetSize(), 10);
    open();
    chooseDicomDir();
    CWnd* group = dialog->GetDlgItem(CBurnDlg::kProgressGroupId);
    const std::wstring title = group->GetWindowText();
    std::vector<std::wstring> captions;
    QObject::connect(qobject_cast<QProgressBar*>(dialog->GetDlgItem(CBurnDlg::kProgressId)->widget()),
                     &QProgressBar::valueChanged, [&](int value) {
                         if (value > 0)
                             captions.push_back(group->GetWindowText());
                     });
    const auto lines = LogLineCapture::during([&] { click(CBurnDlg::kSendId); });
    ASSERT_GE(captions.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(captions[i], title + L": Preparing DICOM files");
    EXPECT_EQ(captions[10], title + L": Finalizing DICOMDIR file");
    EXPECT_EQ(group->GetWindowText(), title);
    EXPECT_EQ(linesWith(lines, L"ignored file").size(), 2u);
    EXPECT_EQ(linesWith(lines, L"Totally took").size(), 2u);

    QProcess isoinfo;
    isoinfo.start("isoinfo", {"-l", "-i", QString::fromStdString((rig.scratch.path() / "writer0.iso").string())});
    ASSERT_TRUE(isoinfo.waitForFinished(30000));
    const std::string listing = isoinfo.readAllStandardOutput().toStdString();
    EXPECT_NE(listing.find("DICOMDIR"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Directory listing of /DICOM/IMAGES/"), std::string::npos) << listing;
    EXPECT_NE(listing.find("IM000008"), std::string::npos) << listing;
}

// The names of the files in a folder tree.
std::size_t destinationFileCount(const std::filesystem::path& folder)
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

std::vector<std::string> destinationLines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

TEST_F(DicomDestinations, AStorageSendPostsTheFilesAndTheStudyToTheCheckedDevices)
{
    const std::filesystem::path base = rig.scratch.path();
    const char* const kStudyUid = "1.2.826.0.1.3680043.2.99.44";
    std::filesystem::create_directories(base / "own");
    std::filesystem::create_directories(base / "archive");
    // The own peer notes every object in the order it arrives.
    auto own = std::make_unique<DicomTool>(QStringList{
        "storescp", "-aet", "OWN", "-od", QString::fromStdString((base / "own").string()), "-xs", "-xcr",
        QString::fromStdString("echo #f >> " + (base / "arrivals.txt").string())});
    ASSERT_TRUE(own->ready());
    const int archivePort = dicomFreePort();
    std::ofstream(base / "dcmqrscp.cfg") << "NetworkTCPPort = " << archivePort
                                         << "\nMaxPDUSize = 16384\nMaxAssociations = 16\n"
                                            "HostTable BEGIN\nHostTable END\nVendorTable BEGIN\nVendorTable END\n"
                                            "AETable BEGIN\nSECOND "
                                         << (base / "archive").string() << " RW (200, 1024mb) ANY\nAETable END\n";
    DicomTool archive(archivePort,
                      QStringList{"dcmqrscp", "-c", QString::fromStdString((base / "dcmqrscp.cfg").string())});
    ASSERT_TRUE(archive.ready());
    const auto peer = [](const wchar_t* section, const wchar_t* title, int port, const wchar_t* name) {
        const std::wstring key = std::wstring(L"Settings\\DICOM\\") + section;
        sysutil::WriteProfileStringW(key.c_str(), L"AETitle", title);
        sysutil::WriteProfileStringW(key.c_str(), L"Host", L"127.0.0.1");
        sysutil::WriteProfileInt(key.c_str(), L"Port", port);
        sysutil::WriteProfileStringW(key.c_str(), L"Name", name);
    };
    peer(L"Store", L"OWN", own->port(), L"");
    peer(L"Device1", L"SECOND", archivePort, L"Second");
    peer(L"Device2", L"THIRD", dicomFreePort(), L"Third");
    dialog->m_pDicomStore = CDicomStore::Create();
    ASSERT_NE(dialog->m_pDicomStore, nullptr);
    dialog->uncheck = {L"Third"};

    // A study of two pictures and a capture of the study's own, made and
    // labelled by the toolkit's tools.
    const auto patient = rig.patient("p1", ReviewRig::person("First", "P1"));
    const auto studyFolder = ReviewRig::study(
        patient, "s1",
        ReviewRig::studyRecord("s1", {2026, 3, 1}) + "<InstanceID>" + kStudyUid + "</InstanceID>", 2);
    QImage photo(16, 12, QImage::Format_RGB888);
    photo.fill(Qt::gray);
    ASSERT_TRUE(photo.save(QString::fromStdString((base / "photo.jpg").string())));
    const QString capture = QString::fromStdString((studyFolder / "capture.dcm").string());
    ASSERT_EQ(runDicomProgram({"img2dcm", QString::fromStdString((base / "photo.jpg").string()), capture}), 0);
    ASSERT_EQ(runDicomProgram({"dcmodify", "-nb", "-m", QString("(0020,000d)=") + kStudyUid, "-m",
                               "(0010,0020)=P1", capture}),
              0);
    queueAll(patient);
    open();
    select(row(CBurnDlg::kDicomStoreCode));
    click(CBurnDlg::kSendId);
    EXPECT_EQ(dialog->choices, 1);
    ASSERT_EQ(dialog->SelectedDevices().size(), 2u);
    EXPECT_EQ(dialog->SelectedDevices()[1].m_name, L"Second");
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Sent to the archive"}));
    CDicomStore::Destroy();
    dialog->m_pDicomStore = nullptr;

    // First the queued files (two pictures as ultrasound images, the
    // capture as it is), then the study's DICOM files: the capture again.
    const std::vector<std::string> arrivals = destinationLines(base / "arrivals.txt");
    ASSERT_EQ(arrivals.size(), 4u);
    EXPECT_EQ(std::count_if(arrivals.begin(), arrivals.begin() + 3,
                            [](const std::string& name) { return name.rfind("US.", 0) == 0; }),
              2);
    EXPECT_EQ(arrivals[3].rfind("SC.", 0), 0u) << arrivals[3];
    const std::string dump = dicomDump(base / "own" / arrivals[0], base / "dump.txt");
    EXPECT_NE(dump.find(std::string("[") + kStudyUid + "]"), std::string::npos) << dump;
    const std::size_t archived = destinationFileCount(base / "archive");
    EXPECT_EQ(archived, 4u) << "three objects and the archive's index";
    EXPECT_EQ(dicomFileCount(base / "patients" / ".~DicomObjects"), 0u) << "the own peer took every object";

    // The archive knows the study once.
    const std::filesystem::path answers = base / "answers";
    std::filesystem::create_directories(answers);
    ASSERT_EQ(runDicomProgram({"findscu", "-S", "-aec", "SECOND", "-k", "QueryRetrieveLevel=STUDY", "-k",
                               "StudyInstanceUID", "-X", "-od", QString::fromStdString(answers.string()),
                               "127.0.0.1", QString::number(archivePort)}),
              0);
    ASSERT_EQ(destinationFileCount(answers), 1u);
    const std::string answer = dicomDump(answers / "rsp0001.dcm", base / "answer.txt");
    EXPECT_NE(answer.find(std::string("[") + kStudyUid + "]"), std::string::npos) << answer;

    // With every device unchecked the requests name none: the default
    // device alone receives them.
    dialog->uncheck = {L"OWN", L"Second", L"Third"};
    boxes.clear();
    dialog->m_pDicomStore = CDicomStore::Create();
    click(CBurnDlg::kSendId);
    EXPECT_TRUE(dialog->SelectedDevices().empty());
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Sent to the archive"}));
    CDicomStore::Destroy();
    dialog->m_pDicomStore = nullptr;
    EXPECT_EQ(destinationLines(base / "arrivals.txt").size(), 8u);
    EXPECT_EQ(destinationFileCount(base / "archive"), archived);

    // A queue that gives no DICOM files announces nothing.
    queue.ClearQueue();
    queue.AddToQueue((patient / "patient.xml").wstring().c_str());
    boxes.clear();
    dialog->m_pDicomStore = CDicomStore::Create();
    const auto lines = LogLineCapture::during([&] { click(CBurnDlg::kSendId); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(linesWith(lines, L"nothing to send").size(), 1u);
}

TEST_F(DicomDestinations, APrintSendHandsThePicturesToThePrinterAndNothingWithoutThem)
{
    const std::filesystem::path spool = rig.scratch.path() / "spool";
    const std::filesystem::path database = rig.scratch.path() / "database";
    std::filesystem::create_directories(spool);
    std::filesystem::create_directories(database);
    const int port = dicomFreePort();
    const auto config = rig.scratch.path() / "print.cfg";
    writePrintPeerConfig(config, port, spool, database);
    DicomTool printer(port, QStringList{"dcmprscp", "-c", QString::fromStdString(config.string()), "-p", "PRINTSCP"});
    ASSERT_TRUE(printer.ready());
    sysutil::WriteProfileStringW(L"Settings\\DICOM\\Print", L"AETitle", L"PRINTSCP");
    sysutil::WriteProfileStringW(L"Settings\\DICOM\\Print", L"Host", L"127.0.0.1");
    sysutil::WriteProfileInt(L"Settings\\DICOM\\Print", L"Port", port);
    dialog->m_pDicomPrint = CDicomPrint::Create();
    ASSERT_NE(dialog->m_pDicomPrint, nullptr);

    const auto patient = rig.patient("p1", ReviewRig::person("First", "P1"));
    ReviewRig::study(patient, "s1", ReviewRig::studyRecord("s1", {2026, 3, 1}), 1);
    queue.AddToQueue((patient / "patient.xml").wstring().c_str());
    open();
    select(row(CBurnDlg::kDicomPrintCode));
    click(CBurnDlg::kSendId);
    EXPECT_EQ(dialog->choices, 1);
    EXPECT_TRUE(boxes.empty()) << "no printable file: nothing is sent";

    queue.AddToQueue((patient / "s1" / "image0.png").wstring().c_str());
    click(CBurnDlg::kSendId);
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Sent to the printer"}));
    CDicomPrint::Destroy();
    dialog->m_pDicomPrint = nullptr;
    EXPECT_EQ(printPeerObjects(database, "SP").size(), 1u) << "one film reached the printer";
    EXPECT_EQ(printPeerObjects(database, "HG").size(), 1u);
}

// A clock one second further on each reading, so that every copy of a
// study gets a name of its own and a copy made twice shows.
std::atomic<int> sharingTicks{0};
SYSTEMTIME sharingClock()
{
    const int tick = sharingTicks++;
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 3;
    time.wDay = 2;
    time.wHour = 10;
    time.wMinute = static_cast<std::uint16_t>(tick / 60 % 60);
    time.wSecond = static_cast<std::uint16_t>(tick % 60);
    return time;
}

std::size_t sharingCopies(const std::filesystem::path& folder, const std::string& ending)
{
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        count += name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
    }
    return count;
}

// A patient of three studies: the whole patient queued, or its record with
// two of its studies, shares each of the three once.
struct SharingQueueCase {
    const char* what;
    bool wholePatient;
};

class SharingQueues : public DicomDestinations, public ::testing::WithParamInterface<SharingQueueCase> {
protected:
    SharingQueues()
    {
        COleDateTime::SetClock(&sharingClock);
        // The share takes the records through the system's style sheet.
        rig.scratch.store("settings/study.xsl",
                          "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                          "<xsl:template match=\"/\"><xsl:copy-of select=\".\"/></xsl:template></xsl:stylesheet>");
        kvzPath::setPath(kvzPath::Settings, (rig.scratch.path() / "settings").wstring() + L"/");
    }
    ~SharingQueues() override
    {
        kvzPath::setPath(kvzPath::Settings, L"");
        COleDateTime::SetClock(nullptr);
    }

    void queuePatient(const std::filesystem::path& patient)
    {
        if (GetParam().wholePatient) {
            queueAll(patient);
            return;
        }
        for (const char* record : {"patient.xml", "s1/study.xml", "s2/study.xml"})
            queue.AddToQueue((patient / record).wstring().c_str());
    }
    std::filesystem::path threeStudies()
    {
        const auto patient = rig.patient("p1", ReviewRig::person("First", "P1"));
        for (const char* name : {"s1", "s2", "s3"})
            ReviewRig::study(patient, name, ReviewRig::studyRecord(name, {2026, 3, 1}), 2);
        return patient;
    }
};

TEST_P(SharingQueues, ExamSharingCopiesEveryStudyOnce)
{
    const std::filesystem::path shadow = rig.scratch.path() / "shadow";
    sysutil::WriteProfileStringW(kPatientSection, L"ShadowPath", shadow.wstring().c_str());
    sysutil::WriteProfileInt(kPatientSection, L"EnableExamSharing", 1);
    const auto patient = threeStudies();
    queuePatient(patient);
    open();
    ASSERT_EQ(entries()[0], L"Tolvane");
    select(0);
    click(CBurnDlg::kSendId);
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Exported to Tolvane"}));
    EXPECT_EQ(sharingCopies(shadow, "_study.xml"), 3u) << GetParam().what;
    // The copy marks each study it shares with the study's path on the share.
    for (const char* name : {"s1", "s2", "s3"}) {
        std::ifstream in(patient / name / "study.xml");
        const std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(record.find("ExamPath"), std::string::npos) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(shadow / ".backup" / "P1_patient.xml"));

    // Loose pictures are no study.
    queue.ClearQueue();
    queue.AddToQueue((patient / "s1" / "image0.png").wstring().c_str());
    boxes.clear();
    click(CBurnDlg::kSendId);
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Export to Tolvane failed"}));
}

TEST_P(SharingQueues, TheReportingStoreReceivesEveryStudyOnce)
{
    sysutil::WriteProfileInt(L"Settings\\Patient", L"PandavoEnabled", 1);
    const auto patient = threeStudies();
    queuePatient(patient);
    open();
    const int entry = row(CBurnDlg::kPandavoCode);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(entries()[static_cast<std::size_t>(entry)], L"Pandavo");
    select(entry);
    click(CBurnDlg::kSendId);
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Exported to Pandavo"}));
    const std::filesystem::path store = rig.scratch.path() / "patients" / ".~PandavoTempPath";
    for (const char* name : {"P1-s1_", "P1-s2_", "P1-s3_"}) {
        std::size_t copies = 0;
        for (const auto& handedOver : std::filesystem::directory_iterator(store))
            copies += handedOver.path().filename().string().rfind(name, 0) == 0 ? 1 : 0;
        EXPECT_EQ(copies, 1u) << name << " " << GetParam().what;
    }

    queue.ClearQueue();
    queue.AddToQueue((patient / "s1" / "image0.png").wstring().c_str());
    boxes.clear();
    click(CBurnDlg::kSendId);
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Export to Pandavo failed"}));
}

INSTANTIATE_TEST_SUITE_P(Queues, SharingQueues,
                         ::testing::Values(SharingQueueCase{"the whole patient", true},
                                           SharingQueueCase{"its record and two of its studies", false}));

TEST_F(DicomDestinations, AnUploadTakesTheFirstQueuedStudyOnly)
{
    sysutil::WriteProfileInt(kPatientSection, L"Carrowlink", 1);
    const auto patient = rig.patient("p1", ReviewRig::person("First", "P1"));
    // Records the upload cannot read: it names the study it was handed and
    // ends before reaching for a server.
    for (const char* name : {"s2", "s1"}) {
        const auto folder = ReviewRig::study(patient, name, "", 1);
        std::ofstream(folder / "study.xml") << "<study><unclosed>";
        queue.AddToQueue((folder / "study.xml").wstring().c_str());
    }
    open();
    select(row(CBurnDlg::kCarrowlinkCode));
    const auto lines = LogLineCapture::during([&] {
        click(CBurnDlg::kSendId);
        Patient::JoinExportThreads();
    });
    EXPECT_EQ(linesWith(lines, (patient / "s1" / "study.xml").wstring() + L"'. Exiting thread.").size(), 1u);
    EXPECT_TRUE(linesWith(lines, (patient / "s2").wstring()).empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DicomDestinations, TheSharingEntryIsTitledForOtherVendorsAndHiddenByTheMirvaneSwitch)
{
    sysutil::WriteProfileStringW(kPatientSection, L"ShadowPath", L"/nowhere");
    sysutil::WriteProfileInt(kPatientSection, L"EnableTolvane", 1);
    sysutil::WriteProfileStringW(kPatientSection, L"ExamSharingVendor", L"Orbis");
    sysutil::WriteProfileInt(kPatientSection, L"Carrowlink", 1);
    open();
    EXPECT_EQ(entries()[0], L"Carrowlink");
    EXPECT_EQ(entries()[1], L"Share with Orbis");
    // The messages name the vendor too: a queue of no study fails.
    ReviewRig::picture(rig.scratch.path() / "loose.png");
    queue.AddToQueue((rig.scratch.path() / "loose.png").wstring().c_str());
    select(1);
    click(CBurnDlg::kSendId);
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Export to Orbis failed"}));
    boxes.clear();
    queue.ClearQueue();
    dialog->DestroyWindow();
    sysutil::WriteProfileInt(kPatientSection, L"UseMirvanePid", 1);
    dialog = std::make_unique<ChoosingBurnDlg>(nullptr);
    open();
    EXPECT_EQ(row(CBurnDlg::kSharingCode), -1);

    // An upload that is running refuses another.
    const auto status = CStatusFtpTransfer::createInstance();
    CStatusFtpTransfer::setState(true);
    select(row(CBurnDlg::kCarrowlinkCode));
    click(CBurnDlg::kSendId);
    CStatusFtpTransfer::setState(false);
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Upload running"}));
}

TEST_F(DicomDestinations, APrinterGetsEveryFileBelowAQueuedFolderWithoutFollowingLinks)
{
    auto printers = std::make_shared<platform::SimulatedPrinters>();
    printers->addPrinter(L"Ward printer", (rig.scratch.path() / "out.pdf").wstring());
    platform::SetPrinters(printers);
    RecordingImagePrinter printer;
    dialog->m_pImagePrinter = &printer;
    const std::filesystem::path folder = rig.scratch.path() / "print";
    std::filesystem::create_directories(folder / "inner" / "deeper");
    ReviewRig::picture(folder / "a.png");
    ReviewRig::picture(folder / "inner" / "deeper" / "b.png");
    std::filesystem::create_directory_symlink(folder, folder / "inner" / "loop");
    queue.AddToQueue(folder.wstring().c_str());
    const std::filesystem::path record = rig.scratch.path() / "study.xml";
    std::ofstream(record) << "<study/>";
    queue.AddToQueue(record.wstring().c_str());
    open();
    select(row(CBurnDlg::kPrinterCode));
    click(CBurnDlg::kSendId);
    platform::SetPrinters(nullptr);
    EXPECT_EQ(printer.printerName, CString(L"Ward printer"));
    std::vector<std::wstring> printed;
    for (const CString& file : printer.files)
        printed.push_back(file.str());
    std::sort(printed.begin(), printed.end());
    EXPECT_EQ(printed, (std::vector<std::wstring>{(folder / "a.png").wstring(),
                                                  (folder / "inner" / "deeper" / "b.png").wstring(),
                                                  record.wstring()}));
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Printed"}));
}

} // namespace

namespace {

TEST_F(DicomDestinations, ADicomDirSendToADriveMovesTheSetThere)
{
    const auto patient = rig.patient("p1", ReviewRig::person("First", "P1"));
    ReviewRig::study(patient, "s1", ReviewRig::studyRecord("s1", {2026, 3, 1}), 2);
    queueAll(patient);
    open();
    dialog->SendMessage(WM_TIMER, CBurnDlg::kRefreshTimer);
    ASSERT_EQ(row(0), 0);
    select(0);
    chooseDicomDir();
    click(CBurnDlg::kSendId);
    // The set keeps its own folder, as on a disc.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(stick) / "DICOM" / "DICOMDIR"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(stick) / "DICOM" / "IMAGES" / "IM000002"));
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Exported"}));
}

} // namespace

namespace {

TEST_F(DicomDestinations, WithNoWriterForTheProfileTheSendIsAnOrdinaryExport)
{
    const auto patient = rig.patient("p1", ReviewRig::person("First", "P1"));
    ReviewRig::study(patient, "s1", ReviewRig::studyRecord("s1", {2026, 3, 1}), 2);
    queueAll(patient);
    ASSERT_EQ(queue.GetSize(), 4);
    open();
    dialog->SendMessage(WM_TIMER, CBurnDlg::kRefreshTimer);
    ASSERT_EQ(row(0), 0);
    select(0);
    chooseDicomDir();
    // The chosen entry names a profile that no DICOMDIR writer serves.
    CComboBox& profiles = dialog->DicomDirProfiles();
    ASSERT_GE(profiles.GetCurSel(), 0);
    profiles.SetItemData(profiles.GetCurSel(), 99);
    const auto lines = LogLineCapture::during([&] { click(CBurnDlg::kSendId); });
    EXPECT_TRUE(linesWith(lines, L"Preparing DICOM files took").empty());
    EXPECT_EQ(linesWith(lines, L"for 4 files").size(), 1u);
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Exported"}));

    // Every queued file lands as it is under its own path, and no file set.
    const std::filesystem::path target(stick);
    EXPECT_FALSE(std::filesystem::exists(target / "DICOM"));
    EXPECT_EQ(destinationFileCount(target), 4u);
    const auto contents = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (int i = 0; i < queue.GetSize(); ++i) {
        const std::filesystem::path queued(queue.GetAt(i).str());
        const std::filesystem::path exported = target / queued.relative_path();
        ASSERT_TRUE(std::filesystem::is_regular_file(exported)) << exported;
        EXPECT_EQ(contents(exported), contents(queued)) << exported;
    }
}

} // namespace
