#pragma once

#include "IndexFixture.h"

#include "Patient/CExamImExPort.h"
#include "Patient/CStudyLUT.h"
#include "foundation/KvzTString.h"
#include "platform/FakeDriveSystem.h"
#include "platform/FileName.h"
#include "platform/disc/SimulatedDiscKit.h"
#include "platform/gui/MessageBox.h"
#include "widgets/disc/CStarDiscBurn.h"

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

// A machine with its system disk (C:), a data disk (D:) holding the patient
// root, and on request a USB stick and a RAM disk; a simulated disc writer
// whose medium is a file; the store's texts; message boxes answered from a
// list (Yes, or OK, when it runs out) and recorded.
class ExamTransferTest : public IndexTest {
protected:
    void SetUp() override
    {
        IndexTest::SetUp();
        // Shared tables left by other tests name another patient root.
        CPatientLUT::destroyInstance();
        CStudyLUT::destroyInstance();
        base = machine.scratch.path().string();
        std::filesystem::create_directories(machine.scratch.path() / "mnt/data/PatientInfo");
        std::filesystem::create_directories(machine.scratch.path() / "mnt/stick");
        std::filesystem::create_directories(machine.scratch.path() / "mnt/ram");
        std::filesystem::create_directories(machine.scratch.path() / "cd");
        kvzPath::setPath(kvzPath::PatientInfo, machine.scratch.wide(L"/mnt/data/PatientInfo/"));
        kvzPath::setPath(kvzPath::Temp, scratch.wide(L"/temp/"));
        machine.add({"sda1", "sda", "8:1", false, "ata"});
        machine.add({"sdb1", "sdb", "8:17", false, "ata"});
        machine.add({"sdd1", "sdd", "8:49", true, "usb"});
        machine.add({"ram0", "ram0", "1:0", false, nullptr});
        machine.add({"sr0", "sr0", "11:0", true, "ata"});
        setMounts(false, false);
        KvzTString::loadStringTable(scratch.write("strings.txt", kTexts));

        platform::SimulatedDrive drive;
        drive.address = {1, 0, 2, 0};
        drive.root = base + "/cd";
        drive.imageFile = base + "/disc.iso";
        disc->drives.push_back(drive);
        CStarDiscBurn::SetDiscKitFactory(
            [state = disc] { return std::make_unique<platform::SimulatedDiscKit>(state); });

        previousAnswerer = platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            if (answers.empty())
                return (r.type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // The folder picker answers chosenFolder (empty: cancelled).
        previousChooser = CExamImExPort::SetFolderChooser([this](HWND) {
            ++browsed;
            return chosenFolder;
        });
    }
    void TearDown() override
    {
        platform::gui::setMessageBoxAnswerer(previousAnswerer);
        CExamImExPort::SetFolderChooser(previousChooser);
        CStarDiscBurn::SetDiscKitFactory(nullptr);
        KvzTString::unloadStringTable();
        CStudyLUT::destroyInstance();
        kvzPath::setPath(kvzPath::Temp, L"");
        IndexTest::TearDown();
    }

    void setMounts(bool stick, bool ram, bool cd = false)
    {
        std::string table = "/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n/dev/sdb1 " + base +
                            "/mnt/data ext4 rw 0 0\n";
        if (stick)
            table += "/dev/sdd1 " + base + "/mnt/stick vfat rw 0 0\n";
        if (ram)
            table += "/dev/ram0 " + base + "/mnt/ram ext2 rw 0 0\n";
        if (cd)
            table += "/dev/sr0 " + base + "/cd iso9660 ro 0 0\n";
        machine.mounts(table);
    }
    std::wstring stick() const { return machine.scratch.wide(L"/mnt/stick/"); }

    // A local patient with one study per (time, exam type), indexed.
    void localPatient(const std::wstring& id, const std::wstring& last, const std::wstring& first,
                      const std::vector<std::pair<COleDateTime, std::wstring>>& studies)
    {
        const CEntity patient = savePatient(id, id, last, first);
        CPatientLUT::getInstance()->AddRecord(patient, CEntity(), L"", true);
        for (const auto& [time, examType] : studies) {
            const std::wstring folder = saveStudy(root() + id, time, examType);
            const CEntity study((folder + L"/study.xml").c_str(), 0);
            CStudyLUT::getInstance()->AddRecord(patient, study, L"", true);
            std::ofstream(platform::toPath(folder + L"/image.png")) << "png";
        }
    }

    static constexpr const char* kTexts =
        "patient.importexportdlg.title=Exam Import/Export\n"
        "patient.importexportdlg.localpatientdata=Local Patient Data\n"
        "patient.importexportdlg.importlabel=Import\n"
        "patient.importexportdlg.exportlabel=Export\n"
        "patient.importexportdlg.noexportmsg=Nothing to export.\n"
        "patient.importexportdlg.noimportmsg=Nothing to import.\n"
        "patient.importexportdlg.exportcompletemsg=Export complete.\n"
        "patient.importexportdlg.exportfailmsg=Export failed.\n"
        "patient.importexportdlg.burnfailmsg=Burn failed.\n"
        "patient.importexportdlg.importcompletemsg=Import complete.\n"
        "patient.importexportdlg.importfailmsg=Import failed.\n"
        "patient.importexportdlg.duplicatepatientmsg=%s is there already. %s anyway?\n"
        "patient.importexportdlg.duppatientexportoperationfailmsg=%s was not exported.\n"
        "patient.importexportdlg.duppatientimportoperationfailmsg=%s was not imported.\n"
        "patient.importexportdlg.conatainsexamsprompt=%s has other exams. Delete?\n"
        "patient.importexportdlg.deleteprompt=Delete the patient?\n"
        "patient.importdlg.invaliddevicemsg=No device.\n"
        "patient.importdlg.duplicatepatientmsg=Duplicate: \n"
        "patient.importdlg.invalidpatientfoldermsg=Invalid: \n"
        "patient.importdlg.faileimportmsg=Failed: \n"
        "patient.importdlg.addpatientfailmsg=Not indexed: \n"
        "patient.importdlg.importokmsg=Import done.\n";

    FakeDriveSystem machine;
    std::string base;
    std::shared_ptr<platform::SimulatedDiscState> disc = std::make_shared<platform::SimulatedDiscState>();
    std::vector<std::wstring> boxes;
    std::deque<int> answers;
    platform::gui::MessageBoxAnswerer previousAnswerer;
    std::wstring chosenFolder;
    int browsed = 0;
    CExamImExPort::FolderChooser previousChooser;
};
