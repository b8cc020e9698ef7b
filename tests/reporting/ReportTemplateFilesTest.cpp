#include "OverlayRig.h"

#include "Presets/CModeVariableCollection.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

std::string templateFilesArchive(std::int32_t id, std::int32_t app, bool whole)
{
    std::string bytes;
    const auto i32 = [&bytes](std::int32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xFF));
    };
    i32(id);
    i32(app);
    if (!whole)
        return bytes;
    bytes.push_back(4);
    bytes += "Befu";
    i32(kReportMasterTemplate);
    i32(0);
    return bytes;
}

std::vector<int> templateIds(const CReportOverlay& overlay)
{
    std::vector<int> ids;
    for (int i = 0; i < overlay.GetTemplateCount(); ++i)
        ids.push_back(overlay.GetTemplate(i)->GetID());
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

TEST(ReportTemplateFiles, TheProfileChoosesOneFolderForMastersAndUserTemplatesAndReloadReadsItOnce)
{
    OverlayRig rig;
    rig.writeTemplate("a.rpt.xml", reportXml("A", "master template", 1, 3));
    std::filesystem::create_directories(rig.emed);
    rig.writeTemplate("b.rpt.xml", reportXml("B", "master template", 2, 3), rig.emed);
    rig.create();
    EXPECT_EQ(templateIds(rig.overlay), std::vector<int>{1});
    EXPECT_EQ(rig.overlay.GetReportPath().str(), rig.templates.wstring() + L"/");
    EXPECT_EQ(rig.overlay.GetUserReportPath().str(), rig.templates.wstring() + L"/");

    sysutil::WriteProfileInt(L"Settings\\Reporting", L"UseQAReviewReports", 1);
    EXPECT_EQ(rig.overlay.GetReportPath().str(), rig.emed.wstring() + L"/");
    EXPECT_EQ(rig.overlay.GetUserReportPath().str(), rig.emed.wstring() + L"/");
    rig.overlay.ReloadTemplatesFromDisk();
    EXPECT_EQ(templateIds(rig.overlay), std::vector<int>{2});
}

TEST(ReportTemplateFiles, TheUserFolderIsMadeWhenFirstAskedFor)
{
    OverlayRig rig;
    sysutil::WriteProfileInt(L"Settings\\Reporting", L"UseQAReviewReports", 1);
    ASSERT_FALSE(std::filesystem::exists(rig.emed));
    rig.overlay.GetReportPath();
    EXPECT_FALSE(std::filesystem::exists(rig.emed));
    rig.overlay.GetUserReportPath();
    EXPECT_TRUE(std::filesystem::is_directory(rig.emed));
}

// An unreadable file among good ones costs only itself: every good template
// loads, the file is named in the log, and the load still says 0.
TEST(ReportTemplateFiles, AnUnreadableTemplateIsSkippedAndTheRestLoad)
{
    OverlayRig rig;
    for (int id = 1; id <= 4; ++id)
        rig.writeTemplate("t" + std::to_string(id) + ".rpt.xml", reportXml("T", "master template", id, 3));
    rig.writeTemplate("broken.rpt.xml", "<Report><Page");
    rig.writeTemplate("archive.rpt", templateFilesArchive(5, 3, false));
    rig.create(0);
    int result = -1;
    const auto lines = LogLineCapture::during([&] {
        rig.overlay.RemoveTemplates();
        result = rig.overlay.LoadTemplatesFromDisk(CString(rig.templates.wstring()), 0);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(templateIds(rig.overlay), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(linesWith(lines, L"broken.rpt.xml").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"archive.rpt").size(), 1u);

    std::filesystem::remove(rig.templates / "broken.rpt.xml");
    std::filesystem::remove(rig.templates / "archive.rpt");
    rig.overlay.RemoveTemplates();
    EXPECT_EQ(rig.overlay.LoadTemplatesFromDisk(CString(rig.templates.wstring()), 0), 1);
    rig.overlay.RemoveTemplates();
    EXPECT_EQ(rig.overlay.LoadTemplatesFromDisk(CString(rig.study.wstring()), 0), 0);
}

TEST(ReportTemplateFiles, StudyFilesAreFilteredByApplicationIdAndFetus)
{
    OverlayRig rig;
    rig.create(0);
    rig.obstetric(2, 1);
    rig.writeStudyReport("a.rpt.xml", reportXml("Abd", "report", 4, 3));
    rig.writeStudyReport("ob-a.rpt.xml", reportXml("ObA", "report", 7, 5, "<Page type=\"0\"/>", " fetus=\"0\""));
    rig.writeStudyReport("ob-b.rpt.xml", reportXml("ObB", "report", 7, 5, "<Page type=\"0\"/>", " fetus=\"1\""));
    const std::wstring a = (rig.study / "a.rpt.xml").wstring();
    EXPECT_NE(rig.overlay.LoadReportFromStudyPath(CString(a), 1, 3, 4), nullptr);
    EXPECT_NE(rig.overlay.LoadReportFromStudyPath(CString(a), 1, -1, -1), nullptr);
    EXPECT_EQ(rig.overlay.LoadReportFromStudyPath(CString(a), 1, 4, -1), nullptr);
    EXPECT_EQ(rig.overlay.LoadReportFromStudyPath(CString(a), 1, 3, 5), nullptr);
    EXPECT_EQ(rig.overlay.LoadReportFromStudyPath(CString((rig.study / "none.rpt.xml").wstring()), 1, -1, -1),
              nullptr);

    // The file of the other fetus is passed over, whichever comes first.
    auto found = rig.overlay.LoadReportFromStudy(5, 7);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetWorksheetPath().str(), (rig.study / "ob-b.rpt.xml").wstring());
    rig.collection.SetCurrentFetus(0);
    found = rig.overlay.LoadReportFromStudy(5, 7);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetWorksheetPath().str(), (rig.study / "ob-a.rpt.xml").wstring());
}

TEST(ReportTemplateFiles, ArchivesAreReadByExtensionAndADamagedOneGivesNothing)
{
    OverlayRig rig;
    rig.create(0);
    rig.writeStudyReport("xml.rpt", reportXml("X", "report", 1, 3));
    rig.writeStudyReport("good.rpt", templateFilesArchive(6, 3, true));
    rig.writeStudyReport("cut.rpt", templateFilesArchive(6, 3, false));
    const auto path = [&](const char* name) { return CString((rig.study / name).wstring()); };
    EXPECT_EQ(rig.overlay.LoadReportFromStudyPath(path("xml.rpt"), 1, 3, -1), nullptr);
    EXPECT_EQ(rig.overlay.LoadReportFromStudyPath(path("xml.rpt"), 1, -1, -1), nullptr);
    const auto good = rig.overlay.LoadReportFromStudyPath(path("good.rpt"), 1, 3, 6);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->GetName().str(), L"Befu");
    EXPECT_EQ(good->GetWorksheetPath().str(), path("good.rpt").str());
    EXPECT_EQ(rig.overlay.LoadReportFromStudyPath(path("good.rpt"), 1, 4, -1), nullptr);
    EXPECT_EQ(rig.overlay.LoadReportFromStudyPath(path("cut.rpt"), 1, -1, -1), nullptr);
    EXPECT_EQ(rig.overlay.GetAppID(path("good.rpt")), 3);
    EXPECT_EQ(rig.overlay.GetAppID(path("cut.rpt")), -1);
}

TEST(ReportTemplateFiles, TheDefaultTemplateComesFromTheAssignmentMapElseTheFirstOfTheApplication)
{
    OverlayRig rig;
    rig.writeTemplate("a.rpt.xml", reportXml("A", "master template", 3, 4));
    rig.create(0);
    EXPECT_EQ(rig.overlay.GetDefaultReportID(4), 3);
    EXPECT_EQ(rig.overlay.GetDefaultReportID(7), -1);

    rig.scratch.settings("assignments.xml", R"(<assignments><preset name="Carotid" state="1">
      <reports><report app="4" reportId="12"/><report app="7"/></reports></preset></assignments>)");
    std::filesystem::create_directories(rig.scratch.folder.path() / "Imaging");
    kvzPath::setPath(kvzPath::Imaging, (rig.scratch.folder.path() / "Imaging").wstring());
    rig.scratch.folder.write("Imaging/Carotid.xml", R"(<preset probe="3" app="4" master="1" factory="1"><variables/></preset>)");
    CModeVariableCollection modes(false);
    modes.OnChangePreset(CString(L"Carotid"));
    ASSERT_TRUE(modes.GetActiveAssignmentMap().IsValid());
    rig.overlay.SetModeVariables(&modes);
    EXPECT_EQ(rig.overlay.GetDefaultReportID(4), 12);
    EXPECT_EQ(rig.overlay.GetDefaultReportID(7), -1);
    EXPECT_EQ(rig.overlay.GetDefaultReportID(3), -1);
    rig.overlay.SetModeVariables(nullptr);
}

TEST(ReportTemplateFiles, TemplatesAreAddedAtTheLowestFreeIdAndLookedUpInListOrder)
{
    OverlayRig rig;
    for (int id : {1, 2, 4})
        rig.writeTemplate("t" + std::to_string(id) + ".rpt.xml", reportXml("T", "master template", id, id));
    rig.create(0);
    CReportWnd* added = rig.overlay.AddTemplate(CString(L"New"), 6);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetID(), 3);
    EXPECT_EQ(added->GetType(), kReportMasterTemplate);
    EXPECT_EQ(rig.overlay.GetTemplateByApp(6), added);
    EXPECT_EQ(rig.overlay.GetTemplateByID(3), added);
    EXPECT_EQ(rig.overlay.GetTemplateByID(9), nullptr);
    EXPECT_THROW(rig.overlay.GetTemplate(-1), std::invalid_argument);
    EXPECT_THROW(rig.overlay.GetTemplate(rig.overlay.GetTemplateCount()), std::invalid_argument);
    EXPECT_EQ(rig.overlay.RemoveTemplate(3), 1);
    EXPECT_EQ(rig.overlay.RemoveTemplate(3), 0);
    EXPECT_EQ(rig.overlay.GetTemplateCount(), 3);
}

TEST(ReportTemplateFiles, DeletingRefusesMastersAndUnknownIdsAndDeletesTheUserTemplatesFile)
{
    OverlayRig rig;
    rig.writeTemplate("m.rpt.xml", reportXml("Master", "master template", 1, 3));
    rig.writeTemplate("Mine.rpt.xml", reportXml("Mine", "user template", 2, 3));
    rig.writeTemplate("Old.rpt", "");
    rig.create(0);
    CReportWnd* old = rig.overlay.AddTemplate(CString(L"Old"), 3);
    ASSERT_NE(old, nullptr);
    old->SetType(kReportUserTemplate);
    std::vector<std::wstring> boxes;
    const auto previous = platform::gui::setMessageBoxAnswerer([&](const platform::gui::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    const auto lines = LogLineCapture::during([&] { EXPECT_EQ(rig.overlay.DeleteTemplate(9), 0); });
    EXPECT_EQ(linesWith(lines, L"Unable to find worksheet 9.").size(), 1u);
    EXPECT_EQ(rig.overlay.DeleteTemplate(1), 0);
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"Master templates stay"});
    EXPECT_TRUE(std::filesystem::exists(rig.templates / "m.rpt.xml"));

    EXPECT_EQ(rig.overlay.DeleteTemplate(2), 1);
    EXPECT_FALSE(std::filesystem::exists(rig.templates / "Mine.rpt.xml"));
    EXPECT_EQ(rig.overlay.GetTemplateByID(2), nullptr);
    EXPECT_EQ(rig.overlay.DeleteTemplate(old->GetID()), 1);
    EXPECT_FALSE(std::filesystem::exists(rig.templates / "Old.rpt"));
    platform::gui::setMessageBoxAnswerer(previous);
}

// A name that climbs out of the folder stays a name inside it, for
// writing and for deleting alike.
TEST(ReportTemplateFiles, TemplateNamesStayInsideTheTemplateFolder)
{
    OverlayRig rig;
    rig.create(0);
    std::ofstream((rig.scratch.folder.path() / "x.rpt.xml").string()) << "<Report/>";
    CReportWnd* added = rig.overlay.AddTemplate(CString(L"../x"), 3);
    ASSERT_NE(added, nullptr);
    added->SetType(kReportUserTemplate);
    ASSERT_EQ(rig.overlay.SaveTemplateToDisk(added), 1);
    EXPECT_TRUE(std::filesystem::exists(rig.templates / "___x.rpt.xml"));
    EXPECT_EQ(rig.overlay.DeleteTemplate(added->GetID()), 1);
    EXPECT_FALSE(std::filesystem::exists(rig.templates / "___x.rpt.xml"));
    EXPECT_EQ(rig.rootAttribute(rig.scratch.folder.path() / "x.rpt.xml", L"id"), L"(missing)");
}

TEST(ReportTemplateFiles, MastersSaveToTheReportFolderAndUserTemplatesToTheUserFolder)
{
    OverlayRig rig;
    rig.create(0);
    CReportWnd* master = rig.overlay.AddTemplate(CString(L"Liver"), 3);
    CReportWnd* user = rig.overlay.AddTemplate(CString(L"Mine"), 3);
    ASSERT_TRUE(master && user);
    user->SetType(kReportUserTemplate);
    sysutil::WriteProfileInt(L"Settings\\Reporting", L"UseQAReviewReports", 1);
    std::filesystem::create_directories(rig.emed);
    EXPECT_EQ(rig.overlay.SaveTemplatesToDisk(), 1);
    EXPECT_EQ(rig.rootAttribute(rig.emed / "Liver.rpt.xml", L"type"), L"master template");
    EXPECT_EQ(master->GetWorksheetPath().str(), rig.emed.wstring() + L"/Liver.rpt.xml");
    EXPECT_EQ(rig.rootAttribute(rig.emed / "Mine.rpt.xml", L"type"), L"user template");
    EXPECT_EQ(rig.overlay.SaveTemplateToDisk(nullptr), 0);
}

TEST(ReportTemplateFiles, TheStudyReportIsNamedAfterTheApplicationAndFetus)
{
    struct Case {
        const char* what;
        bool collection;
        int fetus;
        const wchar_t* file;
    };
    for (const Case& c : {Case{"no fetus chosen", false, -1, L"Obstetrics-fetus1.rpt.xml"},
                          Case{"fetus A", true, 0, L"Obstetrics-fetus1.rpt.xml"},
                          Case{"fetus B", true, 1, L"Obstetrics-fetus2.rpt.xml"}}) {
        SCOPED_TRACE(c.what);
        OverlayRig rig;
        rig.writeTemplate("ob.rpt.xml", reportXml("OB", "master template", 1, 1));
        rig.create(0);
        rig.obstetric(2, std::max(c.fetus, 0));
        if (!c.collection)
            rig.overlay.SetMeasurementCollection(nullptr);
        rig.overlay.SetCurAppID(5);
        EXPECT_EQ(rig.overlay.SaveReport(), 0);
        ASSERT_EQ(rig.overlay.OpenReport(5, 0, 0, 0), 1);
        EXPECT_EQ(rig.overlay.SaveReport(), 1);
        const std::filesystem::path file = rig.study / c.file;
        EXPECT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(rig.overlay.GetCurrentReport()->GetWorksheetPath().str(), file.wstring());
        rig.overlay.SetMeasurementCollection(&rig.collection);
    }
}

TEST(ReportTemplateFiles, SavingReusesTheStudyFileButReplacesAGivenFile)
{
    OverlayRig rig;
    rig.writeTemplate("a.rpt.xml", reportXml("A", "master template", 1, 3));
    rig.create(0);
    rig.overlay.SetCurAppID(3);
    rig.writeStudyReport("Abdomen.rpt.xml", R"(<Report kept="yes"/>)");
    ASSERT_EQ(rig.overlay.OpenReport(3, 0, 0, 0), 1);
    ASSERT_EQ(rig.overlay.SaveReport(), 1);
    EXPECT_EQ(rig.rootAttribute(rig.study / "Abdomen.rpt.xml", L"kept"), L"yes");
    EXPECT_EQ(rig.rootAttribute(rig.study / "Abdomen.rpt.xml", L"appID"), L"3");

    const std::filesystem::path given = rig.study / "copy.rpt";
    std::ofstream((rig.study / "copy.rpt.xml").string()) << R"(<Report kept="yes"/>)";
    EXPECT_EQ(rig.overlay.SaveReport(rig.overlay.GetCurrentReport(), CString(given.wstring())), 1);
    EXPECT_EQ(rig.rootAttribute(rig.study / "copy.rpt.xml", L"kept"), L"(missing)");
    EXPECT_EQ(rig.overlay.GetCurrentReport()->GetWorksheetPath().str(), given.wstring() + L".xml");
    EXPECT_EQ(rig.overlay.SaveReport(nullptr, CString(given.wstring())), 0);
}
