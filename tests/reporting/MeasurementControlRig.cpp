/*
 * Builds the world the measurement control tests run in: an application table, measurement and
 * calculation files in a scratch folder, and results on the value stack. The table is read once
 * per program, while the other files are written and loaded anew for each rig. Tests then put
 * results on the stack with add, addItem or addTo, file them into rows with fileStack, and read
 * the page back through controls and texts. The method list and the heart rate are static and
 * outlive a rig, so they are reset when it is built and again when it goes.
 */
#include "MeasurementControlRig.h"

#include "Measurements/CCalculationCollection.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Presets/CApplication.h"
#include "platform/ScratchFolder.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kRigSchema = R"(<measurements>
  <application name=""><package name=""><measurement id=""/></package></application>
</measurements>)";

// The application ids match those in loadReportApplications, so a row's application can be looked
// up there. Tests lean on small differences: the kidney's two items share a map id, the spleen is
// hidden from the report, NT is hidden from the worksheet, the hip alone has type 11, and
// OB_FLBPD_RATIO is listed by two tools. The raw string needs its x delimiter because names such
// as "TV (Doppler)" contain the characters that would end a plain one.
constexpr const char* kRigMeasurements = R"x(<measurements>
<application id="7" name="Cardiac"><package name="TV (Doppler)">
  <measurement id="CARDIAC_HR" name="HR" type="21"><item id="HR" name="HR" unit="bpm" precision="0"/></measurement>
  <measurement id="CARDIAC_TR" name="TR" type="21"><item id="TRV" name="TR Vmax" unit="mmHg"/></measurement>
</package></application>
<application id="4" name="Vascular"><package name="Carotid">
  <measurement id="RT_ICA_VELOCITY" name="Rt ICA" type="21"><item id="PSV" name="PSV" unit="cm/s"/></measurement>
  <measurement id="RT_ICA_DIST" name="Rt ICA Dist" type="21"><item id="PSV" name="PSV" unit="cm/s"/></measurement>
  <measurement id="RT_CCA_DIAM" name="Rt CCA" type="21"><item id="D" name="Rt CCA" unit="mm"/></measurement>
</package></application>
<application id="5" name="Obstetrics"><package name="Fetal">
  <measurement id="OB_BPD" name="BPD" type="21"><item id="BPD" name="BPD" unit="mm"/></measurement>
  <measurement id="OB_NT" name="NT" type="21"><item id="NT" name="NT" unit="mm" visibleInWorksheet="0"/></measurement>
  <measurement id="OB_FL" name="FL" type="21"><item id="FL" name="FL" unit="mm"/></measurement>
  <measurement id="OB_HC" name="HC" type="21"><item id="HC" name="HC" unit="mm"/></measurement>
  <measurement id="OB_EARLYOB_GS" name="GS" type="21"><item id="GS" name="GS" unit="mm"/></measurement>
  <measurement id="OB_RATIOS" name="Ratios" type="21"><item id="OB_FLBPD_RATIO" name="FL/BPD" unit="ratio" calc="1"/>
    <item id="OB_FLAC_RATIO" name="FL/AC" unit="%" calc="1"/><item id="OB_HCAC_RATIO" name="HC/AC" unit="ratio" calc="1"/>
    <item id="OB_GA_SUM" name="GA sum" unit="days" calc="1"/><item id="OB_AFI_AFI" name="AFI" unit="cm" calc="1"/>
    <item id="ABD_NOWHERE" name="Nowhere" unit="mm" calc="1" visibleInWorksheet="0"/>
    <item id="OB_NONE" name="None" unit="mm" calc="1"/></measurement>
  <measurement id="OB_RATIOS2" name="Ratios again" type="21"><item id="OB_FLBPD_RATIO" name="FL/BPD" unit="ratio" calc="1"/>
    <item id="OB_OTHER_CALC" name="Other" unit="mm" calc="1"/><item id="FETAL_SUM" name="Sum" unit="mm" calc="1"/>
    <item id="FETAL_NEVER" name="Never" unit="mm" calc="1"/></measurement>
  <measurement id="FETAL_CRL" name="CRL" type="21"><item id="CRL" name="CRL" unit="mm"/></measurement>
</package><package name="AFI">
  <measurement id="OB_AFI_Q1" name="Q1" type="21"><item id="Q1" name="Q1" unit="cm"/></measurement>
  <measurement id="OB_AFI_Q2" name="Q2" type="21"><item id="Q2" name="Q2" unit="cm"/></measurement>
</package></application>
<application id="3" name="Abdomen"><package name="Abdomen">
  <measurement id="ABD_KIDNEY" name="Kidney" type="21"><item id="L" name="Length" unit="mm" mapid="len.1"/>
    <item id="W" name="Width" unit="mm" mapid="len.1"/></measurement>
  <measurement id="ABD_SPLEEN" name="Spleen" type="21"><item id="L" name="Length" unit="mm" visibleInReport="0"/></measurement>
  <measurement id="HIP" name="Hip" type="11"><item id="(A)" name="Alpha" unit="deg"/></measurement>
</package></application>
</measurements>)x";

// Most formulas are constants, so a result is known without any measurement. [NOPE.X] names a tool
// the measurements lack, which gives rows that never solve. ABD_MEASURED and ABD_OR_INPUT depend
// on the kidney length, and the second turns to a study input when the length is not above 0. Of
// the two weights only EFW_HADLOCK has an sd expression: with _MEAN at 2100 it comes to 210.
constexpr const char* kRigCalculations = R"x(<calculations>
  <calc id="CARDIAC_RVSP" name="RVSP" unit="mmHg"><formula>35</formula></calc>
  <calc id="GYN_FOLLICLE_AVGDIST" name="Follicle" unit="mm"><formula>12</formula></calc>
  <calc id="ABD_NOWHERE" name="Nowhere" unit="mm"><formula>[NOPE.X]</formula></calc>
  <calc id="OB_FLBPD_RATIO" name="FL/BPD" unit="ratio"><formula>0.214</formula></calc>
  <calc id="OB_FLAC_RATIO" name="FL/AC" unit="%"><formula>21.6</formula></calc>
  <calc id="OB_HCAC_RATIO" name="HC/AC" unit="ratio"><formula>1.1</formula></calc>
  <calc id="OB_GA_SUM" name="GA sum" unit="days"><formula>100</formula></calc>
  <calc id="OB_AFI_AFI" name="AFI" unit="cm"><formula>12.5</formula></calc>
  <calc id="OB_OTHER_CALC" name="Other" unit="mm"><formula>7</formula></calc>
  <calc id="FETAL_SUM" name="Sum" unit="mm"><formula>9</formula></calc>
  <calc id="FETAL_NEVER" name="Never" unit="mm"><formula>[NOPE.X]</formula></calc>
  <calc id="ABD_MEASURED" name="Measured" unit="mm"><formula>[ABD_KIDNEY.L.CUR{mm}]</formula></calc>
  <calc id="ABD_OR_INPUT" name="Or input" unit="mm"><formula>ifThenElse([ABD_KIDNEY.L.CUR{mm}] &gt; 0, 7, $[LMP{mm}])</formula></calc>
  <calc id="EFW_SHEPARD" name="EFW(Shepard)" unit="g"><formula>2000</formula></calc>
  <calc id="EFW_HADLOCK" name="EFW(Hadlock)" unit="g" sd="_MEAN*0.1"><formula>2100</formula></calc>
</calculations>)x";

class ReportApplicationTable : public ::testing::Environment {
public:
    void SetUp() override { loadReportApplications(); }
};

// Registered during static initialisation, so that SetUp runs before the first test. GoogleTest
// takes ownership of the environment, so nothing here may delete it; the variable exists only to
// make the call happen.
const auto* const reportApplications = ::testing::AddGlobalTestEnvironment(new ReportApplicationTable);

} // namespace

void loadReportApplications()
{
    ScratchFolder folder;
    folder.write("applications.xml", R"(<applications>
  <app id="3" name="Abdomen" available="1"/>
  <app id="4" name="Vascular" available="1"/>
  <app id="5" name="Obstetrics" available="1"><type>OB</type></app>
  <app id="6" name="General" available="1"/>
  <app id="7" name="Cardiac" available="1"><type>Cardiac</type></app>
  <app id="8" name="Women's Health" available="1"><type>OB</type></app>
</applications>)");
    kvzPath::setPath(kvzPath::Settings, folder.path().wstring());
    // The name itself is not used. Asking for it makes the table be read while the settings path
    // still points at the scratch folder, so it has to come between setPath and clear.
    CApplication(static_cast<clinicalApps>(3)).getName();
    kvzPath::clear();
}

// A null text selects the rig's own fixture, each file on its own, so a test can replace the
// calculations and keep the measurements. The files and the protocol path must be in place before
// LoadMmtModule runs at the end.
MeasurementFiles::MeasurementFiles(MeasurementScratch& scratch, const char* measurements, const char* calculations)
{
    scratch.settings("measurements_schema.xml", kRigSchema);
    scratch.settings("measurements.xml", measurements ? measurements : kRigMeasurements);
    scratch.settings("calculations.xml", calculations ? calculations : kRigCalculations);
    std::filesystem::create_directories(scratch.folder.path() / "Protocols");
    kvzPath::setPath(kvzPath::ActiveProtocol, (scratch.folder.path() / "Protocols").wstring());
    CMeasurementCollection::LoadMmtModule();
}

MeasurementFiles::~MeasurementFiles()
{
    CMeasurementCollection::UnloadMmtModule();
}

// Members are built in the order the header declares them, not in the order written here: scratch
// first, then files, which loads the module, and only then the collection. Moving files below
// collection in the struct would create the collection before its files exist.
MeasurementControlRig::MeasurementControlRig(const char* measurements, const char* calculations)
    : files(scratch, measurements, calculations)
{
    CMeasurementCollection::m_methodList.clear();
    CMeasurementCollection::SetHR(0);
    collection.m_packages.Load();
    collection.m_calculations.Load();
}

// The body runs before any member is destroyed, so the control clears its rows while the page, the
// stacked values and the collection are still there.
MeasurementControlRig::~MeasurementControlRig()
{
    control.ClearMeasurements();
    CMeasurementCollection::m_methodList.clear();
    CMeasurementCollection::SetHR(0);
    CPackage::DeleteAll();
}

// Uses only the first item of the tool, and the value counts in that item's unit: ABD_KIDNEY with
// 100 is a length of 100 mm, never a width. The tool has to be in the fixture under that package.
// The result belongs to the value stack, and the caller gets a reference to it there.
CMeasurementValue& MeasurementControlRig::add(const std::wstring& package, const std::wstring& tool, double value,
                                              unsigned int fetus, int column)
{
    const CMeasurementDescriptor* descriptor = collection.findMeasurement(tool, package);
    EXPECT_NE(descriptor, nullptr) << "no tool " << std::string(tool.begin(), tool.end());
    const CToolItem item = descriptor->getItems().front();
    return values.add(std::make_unique<CMeasurementValue>(tool, CValueVariant(CValue(value, item.getUnit())), item,
                                                          *descriptor, column, fetus));
}

CMeasurementValue& MeasurementControlRig::addItem(const std::wstring& package, const std::wstring& tool,
                                                  const std::wstring& item, double value, unsigned int fetus)
{
    // A package name that several applications use finds the first one's.
    const CMeasurementDescriptor* descriptor = collection.findMeasurement(tool, package);
    // The second try gives no package name, so a tool can still be found when the name led to
    // another application's package.
    if (!descriptor)
        descriptor = collection.findMeasurement(tool, L"");
    EXPECT_NE(descriptor, nullptr) << "no tool " << std::string(tool.begin(), tool.end());
    // Picks the item by its own id, which is how a width or any later item of a tool can be added.
    // The column is always 0 here.
    for (const CToolItem& candidate : descriptor->getItems())
        if (candidate.getId() == item)
            return values.add(std::make_unique<CMeasurementValue>(
                tool, CValueVariant(CValue(value, candidate.getUnit())), candidate, *descriptor, 0, fetus));
    ADD_FAILURE() << "no item " << std::string(item.begin(), item.end());
    // The failure is already recorded; the first item's result is added only because a reference
    // has to be returned.
    return add(package, tool, value, fetus);
}

// Copies a result with its tool, item and fetus, then changes the number and the column. After
// add(..., 80), addTo(first, 82, 1) gives a second reading of the same tool in column 1. The value
// counts in the prototype's display unit. Changes made through the returned reference, such as a
// new name, touch the copy and leave the prototype as it was.
CMeasurementValue& MeasurementControlRig::addTo(CMeasurementValue& prototype, double value, int column)
{
    auto copy = std::make_unique<CMeasurementValue>(prototype);
    copy->setValue(CValue(value, prototype.getDisplayUnit()));
    copy->setColumnId(column);
    return values.add(std::move(copy));
}

// Gives null for an id the fixture lacks. The calculation stays the collection's, so callers must
// not delete it.
const CCalculation* MeasurementControlRig::calculation(const std::wstring& id) const
{
    const auto& all = collection.m_calculations.GetCalulations();
    const auto found = all.find(id);
    return found == all.end() ? nullptr : found->second;
}

void MeasurementControlRig::fileStack(int isOb)
{
    // Held as a copy of the container, so filing cannot disturb the loop. The results themselves
    // are not copied: the rows point at the ones on the stack.
    const auto stack = CMeasurementCollection::GetStack();
    for (const auto& entry : stack)
        probe.addMeasurement(entry.second, isOb, probe.rows());
}

std::vector<const _controlData*> MeasurementControlRig::controls(const wchar_t* tag, CReportPageWnd* page) const
{
    CReportPageWnd* on = page ? page : rig.page;
    std::vector<const _controlData*> found;
    // Compares the whole tag and keeps the page's order, so an index into the list follows the
    // order in which controls with that tag stand on the page. No match gives an empty list, so
    // front() or [0] needs a control with the tag.
    for (int i = 0; i < on->GetControlCount(); ++i)
        if (on->GetControl(i)->tag.str() == tag)
            found.push_back(on->GetControl(i));
    return found;
}

std::vector<std::wstring> MeasurementControlRig::texts(const wchar_t* tag, CReportPageWnd* page) const
{
    std::vector<std::wstring> found;
    for (const _controlData* control : controls(tag, page))
        found.push_back(CReportPageWnd::GetControlText(*control).str());
    return found;
}
