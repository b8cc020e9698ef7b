#pragma once

#include "TestData.h"
#include "OverlayRig.h"

#include "PdfTools.h"
#include "Reporting/ReportClock.h"
#include "Reporting/ReportPdfOutput.h"
#include "platform/ProfileStore.h"
#include "platform/print/SimulatedPrinters.h"
#include "platform/print/SystemPrinters.h"
#include "sysutil/sysutil.h"
#include "../platform/FakeDriveSystem.h"

#include <QProcess>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

// The report screen over a fake data volume (drive D, its root "data" in
// the scratch folder), the printers "PDF995" (writing the data volume's
// report.pdf) and "Ward" (the default, writing ward.pdf), an application
// folder of its own and a clock whose sleeps take no time and are counted.
class ReportOutputRig {
public:
    ReportOutputRig()
    {
        root = rig.scratch.folder.path();
        data = root / "data";
        appFolder = root / "app";
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(appFolder);
        drives.add({"sda1", "sda", "8:1", false, "ata"});
        drives.add({"sda2", "sda", "8:2", false, "ata"});
        drives.mounts("/dev/sda1 / ext4 rw 0 0\n/dev/sda2 " + data.string() + " ext4 rw 0 0\n");
        printers->addPrinter(L"PDF995", (data / "report.pdf").wstring());
        printers->addPrinter(L"Ward", (root / "ward.pdf").wstring());
        printers->setDefault(L"Ward");
        platform::SetPrinters(printers);
        ReportClock::setSource({[this](unsigned ms) {
                                    sleeps.push_back(ms);
                                    if (onSleep)
                                        onSleep(ms);
                                },
                                [](QProcess& process, int) { return process.waitForFinished(60000); }});
        rig.overlay.SetApplicationFolder(CString(appFolder.wstring()));
        setenv("KVZ_VIEWER_RECORD", (root / "viewer-arguments.txt").c_str(), 1);
    }
    ~ReportOutputRig()
    {
        unsetenv("KVZ_VIEWER_RECORD");
        unsetenv("KVZ_VIEWER_WRITE");
        unsetenv("KVZ_VIEWER_WINDOW_MS");
        unsetenv("KVZ_VIEWER_CLOSE");
        ReportClock::reset();
        platform::SetPrinters(nullptr);
    }

    // The machine keys of an installed framework: "Install" as a 32-bit
    // value under the key.
    static void installFramework(const wchar_t* key, uint32_t install)
    {
        platform::ProfileStore store(platform::ProfileStore::Mode::Create);
        const auto created = store.createKey(platform::ProfileStore::root(), std::wstring(L"HKEY_LOCAL_MACHINE\\") + key);
        ASSERT_TRUE(created);
        ASSERT_TRUE(store.setValue(*created, L"Install", platform::ProfileStore::TypeDword, &install, sizeof install));
    }
    static constexpr const wchar_t* kV4 = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full";
    static constexpr const wchar_t* kV35 = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v3.5";

    // The stand-in viewer as ReportViewer_v40.exe, with the v4 framework.
    void installViewer()
    {
        installFramework(kV4, 1);
        const std::filesystem::path program = appFolder / "ReportViewer_v40.exe";
        std::filesystem::copy_file(KVZ_REPORT_VIEWER_STAND_IN, program,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    // What the viewer was last started with, one a line, the working folder last.
    std::vector<std::string> viewerRecord() const
    {
        std::ifstream in(root / "viewer-arguments.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    unsigned sleptFor(unsigned ms) const
    {
        unsigned count = 0;
        for (unsigned each : sleeps)
            count += each == ms;
        return count;
    }
    std::filesystem::path fixedPdf() const { return data / "report.pdf"; }
    // A report of Abdomen (3) with the patient's tags and a marker text.
    static std::string taggedReport(const std::string& name, const std::string& attributes = "")
    {
        const auto control = [](int id, const char* tag, int top) {
            return "<Control id=\"" + std::to_string(id) + "\" type=\"1\" tag=\"" + tag +
                   "\" caption=\"\" rLeft=\"10\" rTop=\"" + std::to_string(top) +
                   "\" rWidth=\"290\" rHeight=\"20\" printSetting=\"visible\"/>";
        };
        return reportXml(name, "report", 1, 3,
                         "<Page type=\"0\">" + control(1, "[Name]", 10) + control(2, "[MasterID]", 40) +
                             control(3, "[DOB]", 70) + control(4, "[Sex]", 100) +
                             "<Control id=\"5\" type=\"1\" caption=\"Liver normal\" rLeft=\"10\" rTop=\"130\" "
                             "rWidth=\"290\" rHeight=\"20\" printSetting=\"visible\"/></Page>",
                         attributes);
    }
    // A patient record above the study folder.
    void writePatient() const
    {
        std::ofstream(root / "patient.xml") << "<patient><Name>Quarm Elvid</Name><MasterID>MX4471</MasterID>"
                                               "<DOB>19610304</DOB><Sex>F</Sex></patient>";
    }

    OverlayRig rig;
    std::filesystem::path root;
    std::filesystem::path data;
    std::filesystem::path appFolder;
    FakeDriveSystem drives;
    std::shared_ptr<platform::SimulatedPrinters> printers = std::make_shared<platform::SimulatedPrinters>();
    std::vector<unsigned> sleeps;
    std::function<void(unsigned)> onSleep;
};
