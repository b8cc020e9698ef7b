#include "MeasurementScratch.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/CPackageCollection.h"
#include "Presets/CModeVariableCollection.h"
#include "actions/IActionStateConsumer.h"
#include "commonui/LocalizedText.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <tuple>

namespace {

constexpr const char* kSchema = R"(<measurements>
  <application name=""><package name=""><measurement id=""/></package></application>
</measurements>)";

// Every emission of a signal, with copies of its arguments.
template <typename... A>
class Recorder {
public:
    explicit Recorder(cSignal<void, A...>& signal)
    {
        slot.bind(this, &Recorder::on);
        signal.connect(&slot);
    }
    void on(A... args) { calls.emplace_back(args...); }

    std::vector<std::tuple<std::decay_t<A>...>> calls;
    cSlot<Recorder, void, A...> slot;
};

// Records the tools a package switch asks for; creates none.
class RecordingHost : public CPackageCollection::Host {
public:
    bool FinalizeActiveMeasurement() override
    {
        ++finalized;
        return false;
    }
    CMeasurement* CreateMmt(CMeasurementDescriptor& descriptor) override
    {
        started.emplace_back(descriptor.getName(), static_cast<int>(descriptor.getType()));
        return nullptr;
    }
    CMeasurement* GetLastMeasurementInPackage(int) const override { return nullptr; }
    CMeasurementDescriptor* GetNextMmt(CMeasurement*) const override { return nullptr; }

    int finalized = 0;
    std::vector<std::pair<std::wstring, int>> started;
};

class PackageLabel : public IActionStateConsumer {
public:
    PackageLabel()
    {
        RegisterActionSignal(ActionStateInfo(L"Package", ActionStateText, L"Generic"));
        labels.clear();
    }
    void OnActionState(const ActionStateInfo&, int) override {}
    void OnActionText(const ActionStateInfo&, const std::wstring& label, const std::wstring& value) override
    {
        labels.push_back(label + L"|" + value);
    }
    std::vector<std::wstring> labels;
};

class MeasurementsFile : public ::testing::Test {
protected:
    MeasurementsFile()
    {
        scratch.settings("measurements_schema.xml", kSchema);
        std::filesystem::create_directories(scratch.folder.path() / "Protocols");
        kvzPath::setPath(kvzPath::ActiveProtocol, (scratch.folder.path() / "Protocols").wstring());
        CMeasurementCollection::LoadMmtModule();
    }
    ~MeasurementsFile() override
    {
        CMeasurementCollection::UnloadMmtModule();
        CMeasurementsApp::instance().m_activeModeVariables = nullptr;
    }

    void base(const std::string& applications)
    {
        scratch.settings("measurements.xml", "<measurements>" + applications + "</measurements>");
    }
    void custom(const std::string& applications)
    {
        scratch.folder.write("Protocols/measurements-custom.xml", "<measurements>" + applications + "</measurements>");
    }
    // The ids of the measurement elements of a package in the merged document.
    std::string mergedIds(const std::string& package)
    {
        kvzXMLFile file;
        CMeasurementCollection::MergeCustomMmts(file, CString(), CString());
        const std::wstring path = scratch.folder.file("merged.xml");
        EXPECT_TRUE(file.save(path.c_str()));
        const std::string command = "xmllint --xpath '//package[@name=\"" + package + "\"]/measurement/@id' " +
                                    std::string(path.begin(), path.end()) + " 2>/dev/null";
        std::string out;
        if (std::FILE* pipe = popen(command.c_str(), "r")) {
            std::array<char, 256> buffer{};
            while (std::fgets(buffer.data(), buffer.size(), pipe))
                out += buffer.data();
            pclose(pipe);
        }
        return std::regex_replace(out, std::regex(R"(\s*id="([^"]*)\"\s*)"), "$1");
    }

    MeasurementScratch scratch;
};

constexpr const char* kThreeTools = R"(<application id="2" name="Vascular"><package name="Carotid">
  <measurement id="A" name="First" type="21"/><measurement id="B" name="Second" type="21"/>
  <measurement id="C" name="Third" type="21"/></package></application>)";

TEST_F(MeasurementsFile, CustomFileAddsToolsAndItsOrderElementReordersThem)
{
    base(kThreeTools);
    custom(R"(<application name="Vascular"><package name="Carotid"><measurement id="D" name="Fourth" type="21"/>
      <order><measurement id="C"/><measurement id="B"/><measurement id="A"/></order></package></application>)");
    const std::string ids = mergedIds("Carotid");
    EXPECT_EQ(ids, "CBAD");
    EXPECT_EQ(ids.substr(0, 3), "CBA") << ids;
}

// Ids longer than any buffer, alike in their first 120 characters, are told
// apart whole; the tool of an empty id stays where it is.
TEST_F(MeasurementsFile, CustomOrderComparesIdsOfAnyLengthWhole)
{
    const std::string stem(120, 'm');
    const std::string one = stem + "1", two = stem + "2", three = stem + std::string(1000, '3');
    auto tool = [](const std::string& id) { return "<measurement id=\"" + id + "\" name=\"T\" type=\"21\"/>"; };
    base("<application id=\"2\" name=\"Vascular\"><package name=\"Carotid\">"
         "<measurement id=\"\" name=\"Empty\" type=\"21\"/>"
         + tool(one) + tool(two) + tool(three) + "</package></application>");
    custom("<application name=\"Vascular\"><package name=\"Carotid\"><order><measurement id=\"" + three
           + "\"/><measurement id=\"" + two + "\"/><measurement id=\"" + one
           + "\"/></order></package></application>");
    EXPECT_EQ(mergedIds("Carotid"), three + two + one);
}

TEST_F(MeasurementsFile, MissingCustomFileMergesNothing)
{
    base(kThreeTools);
    EXPECT_EQ(mergedIds("Carotid"), "ABC");
}

class PackageCollectionTest : public MeasurementsFile {
protected:
    ~PackageCollectionTest() override { CPackage::DeleteAll(); }

    CPackageCollection packages;
};

TEST_F(PackageCollectionTest, ApplicationsMatchAnAvailableIdOrAnyApplicationByName)
{
    base(R"(<application id="5" name="Obstetrics"><package name="Skipped"/></application>
      <application name="Obstetrics"><package name="Twins"/></application>
      <application id="2"><package name="V1"/><package name="V2"/><package name="V3"/></application>
      <application id="3" visible="0"><package name="A1"/><package name="A2"/><package name="A3"/></application>
      <application id="4"><package name="Unknown"/></application>)");
    Recorder<> loaded(packages.m_onPackagesLoaded);
    packages.Load();

    EXPECT_EQ(loaded.calls.size(), 1u);
    EXPECT_FALSE(packages.IfActivePackage());
    ASSERT_EQ(packages.GetPackageCount(), 7);
    const struct {
        const wchar_t* name;
        int app;
        int id;
        bool visible;
    } expected[] = {{L"Twins", 5, 0, true},   {L"V1", 2, 1, true},  {L"V2", 2, 2, true},  {L"V3", 2, 3, true},
                    {L"A1", 3, 4, false},     {L"A2", 3, 5, false}, {L"A3", 3, 6, false}};
    for (int i = 0; i < 7; ++i) {
        const CPackage package = packages.GetPackage(i);
        EXPECT_EQ(package.GetName(), expected[i].name);
        EXPECT_EQ(package.GetApp(), expected[i].app) << i;
        EXPECT_EQ(package.GetID(), expected[i].id) << i;
        EXPECT_EQ(package.IsVisible(), expected[i].visible) << i;
    }
    EXPECT_EQ(packages.GetPackage(7).GetID(), -1);
    EXPECT_EQ(packages.GetPackageByName(L"V2", -1).GetID(), 2);
    EXPECT_EQ(packages.GetPackageByName(L"V2", 3).GetID(), -1);
}

TEST_F(PackageCollectionTest, MissingBaseFileReadsNothingAndStillSignals)
{
    Recorder<> loaded(packages.m_onPackagesLoaded);
    packages.Load();
    EXPECT_EQ(loaded.calls.size(), 1u);
    EXPECT_EQ(packages.GetPackageCount(), 0);
}

TEST_F(PackageCollectionTest, SetAppFallsBackToGeneralWithoutVisiblePackages)
{
    base(R"(<application id="2"><package name="V1"/></application>
      <application id="3" visible="0"><package name="A1"/></application>)");
    packages.Load();
    Recorder<int> changed(packages.m_onAppChanged);
    packages.SetApp(3);
    packages.SetApp(-1);
    packages.SetApp(2);
    EXPECT_EQ(changed.calls, (std::vector<std::tuple<int>>{{6}, {-1}, {2}}));
    EXPECT_EQ(packages.GetApp(), 2);
}

TEST_F(PackageCollectionTest, DisplayTypesAndModeGroups)
{
    const struct {
        int mode;
        int display;
        int flagged;
        int group;
    } cases[] = {{1, 1, 1, 1},  {15, 1, 1, 1}, {17, 1, 1, 1},  {3, 3, 3, 3},  {4, 3, 3, 3},  {11, 3, 3, 3},
                 {14, 3, 3, 3}, {19, 10, 19, 3}, {16, 0, 0, 9}, {18, 0, 0, 9}, {0, 0, 0, 0}, {-1, 0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CPackageCollection::GetDisplayType(c.mode, false), c.display) << c.mode;
        EXPECT_EQ(CPackageCollection::GetDisplayType(c.mode, true), c.flagged) << c.mode;
        EXPECT_EQ(CPackageCollection::ModeGroup(c.mode), c.group) << c.mode;
    }
    for (const auto& [text, group] : {std::pair{L"M Mode", 1}, {L"PW Mode", 3}, {L"Elasto Mode", 9}, {L"", 0},
                                      {L"m mode", 0}})
        EXPECT_EQ(CPackageCollection::ModeGroup(text), group) << text;
}

constexpr const char* kGeneral = R"(<application id="6"><package name="General">
  <measurement id="GD" name="Distance" type="21"/><measurement id="GV" name="Velocity" type="4"/></package>
  </application><application id="2"><package name="Carotid"><measurement id="A" name="First" type="21"/>
  </package><package name="Auto" autoSelect="1"><measurement id="X" name="Auto first" type="21"/></package>
  </application>)";

TEST_F(PackageCollectionTest, SwitchingToAnUnknownPackageLeavesNoneAndForgetsTheTrackedOne)
{
    base(kGeneral);
    packages.Load();
    RecordingHost host;
    packages.setHost(&host);
    packages.SetApp(2);
    PackageLabel label;
    Recorder<const CPackage&> switched(packages.m_onPackageSwitched);

    ASSERT_TRUE(packages.SwitchPackage(1));
    ASSERT_TRUE(packages.SwitchPackage(0));
    std::vector<std::wstring> lines;
    bool answer = true;
    lines = LogLineCapture::during([&] { answer = packages.SwitchPackage(42); });
    EXPECT_FALSE(answer);
    EXPECT_FALSE(packages.IfActivePackage());
    EXPECT_EQ(linesWith(lines, L"SwitchPackage to NULL").size(), 1u);
    ASSERT_EQ(switched.calls.size(), 3u);
    EXPECT_EQ(std::get<0>(switched.calls[0]).GetName(), L"Carotid");
    EXPECT_EQ(std::get<0>(switched.calls[2]).GetID(), -1);
    EXPECT_EQ(std::get<0>(switched.calls[2]).GetName(), L"");
    EXPECT_EQ(host.finalized, 3);
    const std::wstring generic = GetStr("touchscreen.buttonlabelsmmt.generic").str() + L"|";
    const std::wstring calcs = GetStr("touchscreen.buttonlabelsmmt.calcs").str() + L"|";
    // The channel drops a repeat of its last text, so only the changes show.
    ASSERT_GE(label.labels.size(), 2u);
    EXPECT_EQ(label.labels.back(), generic);
    EXPECT_EQ(label.labels[label.labels.size() - 2], calcs);

    // The tracked package of the group and application is gone.
    packages.SetApp(2);
    EXPECT_FALSE(packages.IfActivePackage());
    packages.SwitchPackage(1);
    packages.ClearActivePackage();
    packages.SetApp(2);
    EXPECT_EQ(packages.GetPackage().GetName(), L"Carotid");
}

TEST_F(PackageCollectionTest, GeneralPackageSendsTheCalculationsLabel)
{
    base(kGeneral);
    packages.Load();
    PackageLabel label;
    packages.SwitchPackage(1);
    packages.SwitchPackage(0);
    ASSERT_FALSE(label.labels.empty());
    EXPECT_EQ(label.labels.back(), GetStr("touchscreen.buttonlabelsmmt.calcs").str() + L"|");
}

TEST_F(PackageCollectionTest, PackageWithoutAutomaticSelectionStartsTheGeneralDistanceInB)
{
    base(kGeneral);
    packages.Load();
    RecordingHost host;
    packages.setHost(&host);
    packages.SetApp(2);
    packages.SwitchPackage(1);
    packages.SwitchPackage(2);
    // No mode is known yet: B, the general distance as a B distance; the
    // automatic package starts its first tool.
    EXPECT_EQ(host.started, (std::vector<std::pair<std::wstring, int>>{{L"Distance", 21}, {L"Auto first", 21}}));
}

TEST_F(PackageCollectionTest, PackageWithoutAutomaticSelectionStartsTheGenericToolOfTheMode)
{
    std::filesystem::create_directories(scratch.folder.path() / "PresetRoot");
    kvzPath::setPath(kvzPath::PresetRoot, (scratch.folder.path() / "PresetRoot").wstring());
    scratch.folder.write("PresetRoot/imaging.lst.xml", R"(<list><variables>
      <variable id="mode id" type="string"/><variable id="base mode" type="string"/></variables></list>)");
    scratch.folder.write("PresetRoot/imaging.set.xml", R"(<values><variables><variable id="mode id" value="B">
      <range start="B"/><range start="M"/><range start="Pulsed Wave Doppler"/><range start="Vector Doppler"/>
      </variable><variable id="base mode" value="B"/></variables></values>)");
    CModeVariableCollection modes(false);
    ASSERT_TRUE(modes.LoadVariablesList(SOURCE_IMAGING, false, nullptr));
    ASSERT_TRUE(modes.LoadDefaultValues(SOURCE_IMAGING));
    CMeasurementsApp::instance().m_activeModeVariables = &modes;
    base(std::string(kGeneral) + R"(<application id="7"><package name="Cardiac"><measurement id="K" name="Kardia" type="21"/>
      </package></application>)");
    packages.Load();
    RecordingHost host;
    packages.setHost(&host);

    const struct {
        int mode;
        int application;
        std::pair<std::wstring, int> started;
    } cases[] = {
        {0, 2, {L"Distance", 21}}, {1, 2, {L"Distance", 20}}, {3, 2, {L"Velocity", 4}},
        {3, 7, {L"Velocity", 30}}, {19, 2, {L"Distance", 21}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(modes.SetModeID(imagingMode(c.mode))) << c.mode;
        packages.SetApp(c.application);
        host.started.clear();
        const int id = c.application == 7 ? 3 : 1;
        ASSERT_TRUE(packages.SwitchPackage(id));
        EXPECT_EQ(host.started, (std::vector<std::pair<std::wstring, int>>{c.started}))
            << "mode " << c.mode << ", application " << c.application;
    }
}

// The active preset's assignment map names a default package and hidden
// packages for each mode group and application.
TEST_F(PackageCollectionTest, AssignmentMapChoosesTheDefaultAndHiddenPackages)
{
    scratch.settings("assignments.xml", R"(<assignments><preset name="Kidney" state="1"><measurements>
      <package_default app="2" package="V2"/><package_default app="2" package="V3"/>
      <package_default app="2" mode="M Mode" package="V1"/><package_default app="3" package="V2"/>
      <package_hidden app="2" package="V1"/><package_hidden app="2" mode="PW Mode" package="V2"/>
      </measurements></preset></assignments>)");
    std::filesystem::create_directories(scratch.folder.path() / "Imaging");
    kvzPath::setPath(kvzPath::Imaging, (scratch.folder.path() / "Imaging").wstring());
    scratch.folder.write("Imaging/Kidney.xml", R"(<preset probe="3" app="2" master="1" factory="1"><variables/></preset>)");
    CModeVariableCollection modes(false);
    modes.OnChangePreset(CString(L"Kidney"));
    ASSERT_TRUE(modes.GetActiveAssignmentMap().IsValid());
    base(R"(<application id="2"><package name="V1"/><package name="V2"/><package name="V3"/></application>
      <application id="3"><package name="A1"/></application>)");
    packages.Load();

    // Without the active mode variables no map is read.
    packages.SetApp(2);
    EXPECT_FALSE(packages.IfActivePackage());
    EXPECT_FALSE(packages.PackageHidden(L"V1"));

    CMeasurementsApp::instance().m_activeModeVariables = &modes;
    // Of two defaults of the same mode group and application the later wins;
    // another application's default names no package of its own.
    packages.SetApp(3);
    EXPECT_FALSE(packages.IfActivePackage());
    packages.SetApp(2);
    ASSERT_TRUE(packages.IfActivePackage());
    EXPECT_EQ(packages.GetPackage().GetName(), L"V3");

    EXPECT_TRUE(packages.PackageHidden(L"V1"));
    EXPECT_FALSE(packages.PackageHidden(L"V2")) << "hidden only in the Doppler group";
    EXPECT_FALSE(packages.PackageHidden(L"V3"));
    packages.SetApp(3);
    EXPECT_FALSE(packages.PackageHidden(L"V1")) << "hidden only for application 2";
}

TEST_F(PackageCollectionTest, FindMeasurementByPackageNameOrInAnyPackage)
{
    base(kGeneral);
    packages.Load();
    EXPECT_EQ(packages.findMeasurement(L"A", L"")->getName(), L"First");
    EXPECT_EQ(packages.findMeasurement(L"A", L"Carotid")->getName(), L"First");
    EXPECT_EQ(packages.findMeasurement(L"A", L"General"), nullptr);
    EXPECT_EQ(packages.findMeasurement(L"none", L""), nullptr);
}

TEST_F(PackageCollectionTest, ReportListsPackagesInRowsOfFive)
{
    std::string seven;
    for (int i = 1; i <= 7; ++i)
        seven += "<package name=\"P" + std::to_string(i) + "\"><measurement id=\"T" + std::to_string(i) +
                 "\" name=\"Tool" + std::to_string(i) + "\" type=\"21\"><item id=\"D\" name=\"Dist\"/></measurement></package>";
    base("<application id=\"2\">" + seven + "</application>");
    packages.Load();
    const std::wstring folder = scratch.folder.path().wstring() + L"/";
    EXPECT_EQ(packages.GenerateMeasurementReport(folder), 1);

    std::ifstream in(scratch.folder.path() / "mmt_report.html", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string html = text.str();
    EXPECT_EQ(html.rfind("<html>\r\n<title>Kestrava Measurements Output</title>\r\n", 0), 0u);
    EXPECT_EQ(html.find("\n", 0), html.find("\r\n") + 1);
    EXPECT_EQ(std::regex_search(html, std::regex("[^\r]\n")), false);

    // The overview table parsed as HTML: rows of header cells and of tool lists.
    const std::string script = R"(
import sys
from html.parser import HTMLParser
class Rows(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.table = 0
    def handle_starttag(self, tag, attrs):
        if tag == 'table': self.table += 1
        if self.table == 1 and tag == 'tr': self.rows.append([])
        if self.table == 1 and tag in ('th', 'td'): self.rows[-1].append(tag)
rows = Rows(); rows.feed(open(sys.argv[1], encoding='latin-1').read())
print(' '.join(str(len(r)) + (r[0] if r else '') for r in rows.rows))
)";
    const std::wstring scriptPath = scratch.folder.write("rows.py", script);
    const std::wstring report = folder + L"mmt_report.html";
    const std::string command = "python3 " + std::string(scriptPath.begin(), scriptPath.end()) + " " +
                                std::string(report.begin(), report.end());
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe))
            out += buffer.data();
        pclose(pipe);
    }
    EXPECT_EQ(out, "5th 5td 2th 2td 0\n");
    EXPECT_NE(html.find("<td>Tool6<br></td><td>Tool7<br></td>"), std::string::npos);
    EXPECT_NE(html.find("<th colspan=\"4\"><a name=\"Vascular_P7\" >App: Vascular</a></th>"
                        "<th colspan=\"5\">Package: P7</th></tr>\r\n"),
              std::string::npos);
    EXPECT_NE(html.find("<tr><td>D</td> <td>Dist</td>"), std::string::npos);
}

} // namespace
