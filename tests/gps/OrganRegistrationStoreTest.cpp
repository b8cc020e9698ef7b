/*
 * Checks how a locator stores its marks in a patient's organ.xml, how entries are counted, picked
 * and carried to another patient folder, and how history sets are ordered, stepped through and
 * adjusted in memory. The fixtures build on one another: OrganStore supplies scratch folders and a
 * locator, HistorySets registers it at the origin, and Finetune leaves the older of two sets
 * current with one known mark. The fine-tuning tests switch to a state, step it, and read the
 * mark's resulting position back through GetHistorySet.
 */
#include "OrganRegistrationFixture.h"
#include "SimulatedTrackerSession.h"

#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace {

class OrganStore : public ::testing::Test, public OrganRegistrationFixture {
protected:
    // A finished one-point registration with two biopsy marks.
    void prepare()
    {
        registerAt(locator, XVector3by1(1, 2, 3));
        locator.AppendMarker(CGpsMark(4, XVector3by1(1.5, -2.25, 3)));
        locator.AppendMarker(CGpsMark(7, XVector3by1(8, 9, 10)));
    }

    // Constructed after the fixture base class, so the organ and landmark names are already in the
    // profile, and destroyed before the scratch folder goes away.
    Opened<GLocator> locator;
};

TEST_F(OrganStore, NoMarkersWritesNoFile)
{
    // The landmark that completes the registration does not count as a mark: without AppendMarker
    // there is nothing to store.
    registerAt(locator, XVector3by1(1, 2, 3));
    locator.StoreOrgan(study("study1"));
    EXPECT_FALSE(organFileExists());
}

TEST_F(OrganStore, EveryStoreAppendsAnEntryWithDateRegistrationAndMarks)
{
    prepare();
    locator.StoreOrgan(study("study1"));
    // The same study again must add a second entry rather than replace the first, hence the count
    // of 2 below.
    locator.StoreOrgan(study("study1"));

    std::vector<CEntity> organs;
    ASSERT_EQ(CEntity::QueryDoc(organs, organFile().c_str(), L"//Organ"), 2);
    for (const CEntity& organ : organs) {
        EXPECT_EQ(organ.GetAttribute(L"studypath"), L"study1");
        EXPECT_EQ(organ.GetAttribute(L"name"), L"Liver");
        std::vector<CEntity> children;
        organ.GetChildElements(children);
        // Fatal, because the lines below index the children. Their order, date then Registration
        // then Marks, is part of the check.
        ASSERT_EQ(children.size(), 3u);
        EXPECT_EQ(children[0].GetNodeName(), L"date");
        EXPECT_EQ(organ.GetValueDateTime(L"date").GetStatus(), COleDateTime::valid);
        EXPECT_EQ(children[1].GetNodeName(), L"Registration");
        EXPECT_EQ(children[2].GetNodeName(), L"Marks");
    }
    const std::string text = organText();
    // One search string pins the attribute order, the six decimals and the sign together; the
    // whole file is printed if it is not found.
    EXPECT_NE(text.find("<Mark index=\"4\" x=\"1.500000\" y=\"-2.250000\" z=\"3.000000\""), std::string::npos) << text;
    EXPECT_NE(text.find("<Mark index=\"7\" x=\"8.000000\""), std::string::npos);
    EXPECT_NE(text.find("fiducial_size=\"0\""), std::string::npos);
}

TEST_F(OrganStore, AStudyPathWithATrailingSeparatorStoresIntoTheSameFile)
{
    prepare();
    // Three stores with differing tails must give three entries named exactly study2, so the
    // separator may neither end up in the studypath nor lead to another folder.
    for (const std::wstring tail : {L"", L"/", L"\\"})
        locator.StoreOrgan(CString(study("study2").str() + tail));
    std::vector<CEntity> organs;
    EXPECT_EQ(CEntity::QueryDoc(organs, organFile().c_str(), L"//Organ[@studypath = 'study2']"), 3);
}

TEST_F(OrganStore, ARefusedRegistrationKeepsTheFileAsItWas)
{
    // This three-point locator has a mark, but none of its landmarks were taken, so the mark alone
    // must not bring a file into being.
    Opened<GLocator3P> unfinished;
    unfinished.AppendMarker(CGpsMark(1, XVector3by1(1, 1, 1)));
    unfinished.StoreOrgan(study("study1"));
    EXPECT_FALSE(organFileExists());
}

// Three entries of one date; the middle one has no marks.
const std::string kDate = R"(<date day="5" month="3" year="2024" hour="10" minute="0" second="0"/>)";
// Uses kDate, so it has to stay below it: strings at namespace scope are initialised in the order
// of their definition within a file.
const std::string kThreeEntries = R"(<?xml version="1.0"?><Organs>)"
                                  R"(<Organ studypath="a">)" + kDate + R"(<Marks><Mark index="0"/></Marks></Organ>)"
                                  R"(<Organ studypath="b">)" + kDate + R"(<Marks/></Organ>)"
                                  R"(<Organ studypath="c">)" + kDate + R"(<Marks><Mark index="1"/></Marks></Organ>)"
                                  R"(</Organs>)";

TEST_F(OrganStore, OnlyEntriesWithMarksCount)
{
    // patient.xml is never written here. The path just names the folder in which organ.xml is
    // looked up, and a folder path with a trailing separator works as well.
    EXPECT_EQ(IOrganRegister::CountOrgans(CString(folder.wide(L"/patient/patient.xml"))), 0) << "no file";
    folder.write("patient/organ.xml", kThreeEntries);
    EXPECT_EQ(IOrganRegister::CountOrgans(CString(folder.wide(L"/patient/patient.xml"))), 2);
    EXPECT_EQ(IOrganRegister::CountOrgans(CString(folder.wide(L"/patient/"))), 2);
}

TEST_F(OrganStore, TheLastOrganIsTheLatestDateAndOnEqualDatesTheLaterEntry)
{
    EXPECT_FALSE(IOrganRegister::GetLastOrgan(CString(organFile())).IsValid()) << "no file";
    folder.write("patient/organ.xml", kThreeEntries);
    // All three dates are equal, so the position in the file decides and c, the last one, wins.
    EXPECT_EQ(IOrganRegister::GetLastOrgan(CString(organFile())).GetAttribute(L"studypath"), L"c");

    // Now the newest date comes first in the file, so taking the last entry would wrongly give c.
    // These entries have no marks, which shows that marks do not matter for this choice, unlike
    // for the count.
    folder.write("patient/organ.xml", R"(<Organs>
      <Organ studypath="a"><date day="6" month="3" year="2024" hour="10" minute="0" second="0"/></Organ>
      <Organ studypath="b"><date day="5" month="3" year="2024" hour="10" minute="0" second="0"/></Organ>
      <Organ studypath="c"><date day="5" month="3" year="2024" hour="10" minute="0" second="0"/></Organ></Organs>)");
    EXPECT_EQ(IOrganRegister::GetLastOrgan(CString(organFile())).GetAttribute(L"studypath"), L"a");

    folder.write("patient/organ.xml", R"(<Organs>
      <Organ studypath="a"><date day="6" month="3" year="2024" hour="10" minute="0" second="0"/></Organ>
      <Organ studypath="b"/></Organs>)");
    EXPECT_EQ(IOrganRegister::GetLastOrgan(CString(organFile())).GetAttribute(L"studypath"), L"b")
        << "an undated last entry is kept";
}

TEST_F(OrganStore, MovingAStudyCarriesTheLatestEntry)
{
    folder.write("patient/organ.xml", kThreeEntries);
    // Kept for a byte comparison after the copy, as renaming the latest entry must happen in the
    // destination alone.
    const std::string source = organText();
    ScratchFolder other;
    std::filesystem::create_directories(other.path() / "p2" / "study9");
    const std::wstring destination = other.wide(L"/p2/organ.xml");

    // No destination file: it gets every entry, the latest renamed.
    IOrganRegister::CopyOrMergeOrgan(study("c"), CString(other.wide(L"/p2/study9")));
    std::vector<CEntity> organs;
    ASSERT_EQ(CEntity::QueryDoc(organs, destination.c_str(), L"//Organ"), 3);
    // Entry a keeps its name while c, the latest by position among equal dates, takes the name of
    // the destination folder.
    EXPECT_EQ(organs[0].GetAttribute(L"studypath"), L"a");
    EXPECT_EQ(organs[2].GetAttribute(L"studypath"), L"study9");
    EXPECT_EQ(organText(), source) << "the source file is not changed";

    // A destination file gets the latest entry appended; one folder name
    // keeps its studypath.
    IOrganRegister::CopyOrMergeOrgan(study("c"), CString(other.wide(L"/p2/c/")));
    ASSERT_EQ(CEntity::QueryDoc(organs, destination.c_str(), L"//Organ"), 4);
    EXPECT_EQ(organs[3].GetAttribute(L"studypath"), L"c");
    // Mark index 1 belongs to entry c of the source, and a holds index 0, so this shows that the
    // marks came along from the right entry.
    EXPECT_TRUE(organs[3].Query(L"./Marks/Mark[@index = 1]").IsValid());

    // No source file: nothing happens.
    IOrganRegister::CopyOrMergeOrgan(CString(other.wide(L"/nowhere/s")), CString(other.wide(L"/p2/x")));
    EXPECT_EQ(CEntity::QueryDoc(organs, destination.c_str(), L"//Organ"), 4);
}

TEST_F(OrganStore, TheKeyPointFileIsCopiedIntoTheUserFolderOnce)
{
    kvzPath::setPath(kvzPath::UserSettings, folder.wide(L"/user/"));
    kvzPath::setPath(kvzPath::TovixGps, folder.wide(L"/factory/"));
    const std::wstring user = folder.wide(L"/user/OrganKeyPoints.xml");
    // The user path is returned even though there is nothing to copy, and asking for it creates no
    // file.
    EXPECT_EQ(IOrganRegister::GetOrganPointFilePath(), CString(user)) << "no file anywhere";
    EXPECT_FALSE(std::filesystem::exists(user));

    folder.write("factory/OrganKeyPoints.xml", "<points version=\"1\"/>");
    EXPECT_EQ(IOrganRegister::GetOrganPointFilePath(), CString(user));
    EXPECT_EQ(readFileBytes(user), "<points version=\"1\"/>");
    // A changed factory file must not overwrite the copy made by the earlier call, since the user
    // may have edited it.
    folder.write("factory/OrganKeyPoints.xml", "<points version=\"2\"/>");
    IOrganRegister::GetOrganPointFilePath();
    EXPECT_EQ(readFileBytes(user), "<points version=\"1\"/>") << "the user's copy is kept";
    // The paths are set through static calls and outlive this test, so they must not go on
    // pointing into its scratch folder. The checks above are all non-fatal, so a failed one does
    // not skip these lines.
    kvzPath::setPath(kvzPath::UserSettings, L"");
    kvzPath::setPath(kvzPath::TovixGps, L"");
}

TEST_F(OrganStore, MarkerIndexStepsWithinTheMarkCount)
{
    int steps = 0;
    while (locator.IncMarkerIndex())
        ++steps;
    // The index starts at -1, so 20 successful steps end at 19. Stepping up reports success, while
    // stepping down returns the new index and stops at -1.
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(locator.GetMarkerIndex(), 19);
    EXPECT_EQ(locator.DecMarkerIndex(), 18);
    locator.ResetMarkerIndex();
    EXPECT_EQ(locator.DecMarkerIndex(), -1);

    // One mark allowed: slot 0 and no further.
    profile.trackingValue(L"MarkCountMax", 1);
    // The limit is changed on a locator that already exists, so it has to be read at the time of
    // the step. The refused second step leaves the index at 0.
    EXPECT_TRUE(locator.IncMarkerIndex());
    EXPECT_FALSE(locator.IncMarkerIndex());
    EXPECT_EQ(locator.GetMarkerIndex(), 0);
}

// The seconds are fixed at 15, which is why the set keys built from these times end in 15 before
// the underscore.
COleDateTime at(int year, int month, int day, int hour = 9, int minute = 30)
{
    return COleDateTime(year, month, day, hour, minute, 15);
}

class HistorySets : public OrganStore {
protected:
    void SetUp() override { registerAt(locator, XVector3by1(0, 0, 0)); }
};

TEST_F(HistorySets, SetsStayNewestFirst)
{
    // The return value is the set's index: s2 gets 0, s3 pushes it to 1, and s1 goes behind both
    // to 2. Inserting s2 and s3 again returns 1 and 0 and leaves the count at 3.
    EXPECT_EQ(locator.InsertHistorySet(L"s2", at(2024, 5, 1)), 0);
    EXPECT_EQ(locator.InsertHistorySet(L"s3", at(2024, 6, 1)), 0) << "newer goes first";
    EXPECT_EQ(locator.InsertHistorySet(L"s1", at(2023, 1, 1)), 2) << "older is appended";
    EXPECT_EQ(locator.InsertHistorySet(L"s2", at(2024, 5, 1)), 1) << "a known set keeps its place";
    EXPECT_EQ(locator.InsertHistorySet(L"s3", at(2024, 6, 1)), 0);
    ASSERT_EQ(locator.CountHistorySets(), 3u);
    EXPECT_EQ(locator.GetHistorySetVersion(0), CString(L"20240601093015_s3"));
    // An index past the last set gives an empty key instead of failing.
    EXPECT_EQ(locator.GetHistorySetVersion(3), CString());
    const COleDateTime time = locator.GetHistorySetTime(0);
    EXPECT_EQ(time.GetYear(), 2024);
    EXPECT_EQ(time.GetMonth(), 6);
    EXPECT_EQ(time.GetMinute(), 30);
    // The key carries the 15 seconds, but the time read back from it ends at the minutes.
    EXPECT_EQ(time.GetSecond(), 0);

    COleDateTime missing;
    missing.SetStatus(COleDateTime::null);
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    // A null date adds no prefix to the key and an invalid one adds its error text. Both land
    // before the dated sets, in line with descending text order: z, then I, then 2.
    locator.InsertHistorySet(L"zz", missing);
    locator.InsertHistorySet(L"yy", invalid);
    EXPECT_EQ(locator.GetHistorySetVersion(0), CString(L"zz"));
    EXPECT_EQ(locator.GetHistorySetVersion(1), CString(L"Invalid DateTimeyy"));
    EXPECT_EQ(locator.GetHistorySetTime(0).GetDays(), 0.0) << "short keys give the zero date";
    // This key is long enough to hold a date but does not contain one, so the status is not valid,
    // whereas the short key above gives day 0.
    EXPECT_NE(locator.GetHistorySetTime(1).GetStatus(), COleDateTime::valid);
}

TEST_F(HistorySets, NavigationNeedsTwoSets)
{
    locator.InsertHistorySet(L"s1", at(2024, 1, 1));
    locator.AppendHistoryMarker(0, CGpsMark(1, XVector3by1(1, 1, 1)));
    EXPECT_FALSE(locator.NextHistorySet());
    EXPECT_FALSE(locator.PrevHistorySet());

    folder.write("patient/organ.xml", kThreeEntries);
    // Loading the entry dated March 2024 adds a second set ahead of the January one and makes it
    // current. PrevHistorySet then moves to the older set, a higher index, and NextHistorySet
    // moves back towards 0.
    locator.LoadHistoryOrgan(IOrganRegister::GetLastOrgan(CString(organFile())));
    EXPECT_EQ(locator.GetHistorySetIndex(), 0);
    EXPECT_FALSE(locator.NextHistorySet()) << "already the newest";
    EXPECT_TRUE(locator.PrevHistorySet());
    EXPECT_EQ(locator.GetHistorySetIndex(), 1);
    EXPECT_FALSE(locator.PrevHistorySet());
    EXPECT_TRUE(locator.NextHistorySet());
}

TEST_F(HistorySets, ResetMarksComeBackUnchanged)
{
    locator.InsertHistorySet(L"s1", at(2024, 1, 1));
    locator.AppendHistoryMarker(0, CGpsMark(3));
    // There is no set 5, so this mark is dropped and set 0 still returns a single mark.
    locator.AppendHistoryMarker(5, CGpsMark(4, XVector3by1(1, 1, 1)));
    std::vector<CGpsMark> marks;
    ASSERT_EQ(locator.GetHistorySet(0, marks), 1u);
    EXPECT_TRUE(marks[0].IsReset());
    EXPECT_EQ(marks[0].GetID(), 3);
    EXPECT_EQ(locator.GetHistorySet(1, marks), 0u);
    // Reset clears the sets as well as the current index, which goes back to -1.
    locator.Reset();
    EXPECT_EQ(locator.CountHistorySets(), 0u);
    EXPECT_EQ(locator.GetHistorySetIndex(), -1);
}

// The registration origin at (10, 0, 0); the current history set, the
// older of two, holds mark 1 at (20, 0, 0).
class Finetune : public HistorySets {
protected:
    // Replaces the base SetUp rather than extending it, so the locator is registered once, at (10,
    // 0, 0). The loaded entry from 2024 takes index 0, the set from 2023 goes to index 1, and
    // PrevHistorySet makes that one current.
    void SetUp() override
    {
        registerAt(locator, XVector3by1(10, 0, 0));
        folder.write("patient/organ.xml", kThreeEntries);
        locator.LoadHistoryOrgan(IOrganRegister::GetLastOrgan(CString(organFile())));
        ASSERT_EQ(locator.InsertHistorySet(L"s1", at(2023, 1, 1)), 1);
        locator.AppendHistoryMarker(1, CGpsMark(1, XVector3by1(20, 0, 0)));
        ASSERT_TRUE(locator.PrevHistorySet());
    }

    XVector3by1 markNow()
    {
        std::vector<CGpsMark> marks;
        locator.GetHistorySet(static_cast<unsigned>(locator.GetHistorySetIndex()), marks);
        for (const CGpsMark& mark : marks)
            if (mark.GetID() == 1)
                return mark.GetPosition();
        // Matches no position expected in these tests, so a lost mark shows up as a failure.
        return XVector3by1(-1, -1, -1);
    }

    // The state must be reachable under the current profile, or the loop does not end.
    // FinetuneZoom needs FinetuneStateSkip set to 6 first.
    void toState(IOrganRegister::FinetuneState state)
    {
        while (locator.GetFinetuneState() != state)
            locator.ToggleFinetuneHistorySet();
    }
};

TEST_F(Finetune, TogglesCycleThroughTheStatesTheProfileAllows)
{
    Opened<GLocator> empty;
    EXPECT_EQ(empty.ToggleFinetuneHistorySet(), CString()) << "no current set";
    EXPECT_EQ(empty.GetFinetuneState(), IOrganRegister::FinetuneOff);

    std::vector<std::wstring> labels;
    // Five toggles make one full round from Off back to Off; the zoom state is left out unless the
    // setting admits it.
    for (int i = 0; i < 5; ++i)
        labels.push_back(locator.ToggleFinetuneHistorySet().str());
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Lt/Rt", L"Up/Dn", L"Fw/Bk", L"Rotate ST/RST", L"Off"}));

    profile.trackingValue(L"FinetuneStateSkip", 6);
    toState(IOrganRegister::FinetuneRotate);
    EXPECT_EQ(locator.ToggleFinetuneHistorySet(), CString(L"Zm I/O"));
    // Settings outside 1 to 6 are taken as the nearest.
    profile.trackingValue(L"FinetuneStateSkip", 0);
    // 0 counts as 1, which leaves Off as the sole state, so toggling again stays there.
    EXPECT_EQ(locator.ToggleFinetuneHistorySet(), CString(L"Off"));
    EXPECT_EQ(locator.ToggleFinetuneHistorySet(), CString(L"Off"));
    profile.trackingValue(L"FinetuneStateSkip", 40);
    std::wstring last;
    // 40 counts as 6, so the round has six states and the sixth toggle from Off arrives at Off
    // again.
    for (int i = 0; i < 6; ++i)
        last = locator.ToggleFinetuneHistorySet().str();
    EXPECT_EQ(last, L"Off");
}

TEST_F(Finetune, TheRotationFollowsTheProbeFromWhereItStarted)
{
    toState(IOrganRegister::FinetuneRotate);
    locator.SetProbeOrientation(XVector3by1(90, 0, 0));
    EXPECT_EQ(markNow(), XVector3by1(20, 0, 0)) << "not started";

    // Starts the rotation without turning anything yet: the next orientation, 30, becomes the
    // reference. At 120 the turn is 90 degrees, and the mark's offset (10, 0, 0) from the
    // registration origin becomes (0, 10, 0), giving (10, 10, 0).
    locator.FinetuneHistorySetInc();
    locator.SetProbeOrientation(XVector3by1(30, 0, 0)); // captured
    EXPECT_EQ(markNow(), XVector3by1(20, 0, 0));
    locator.SetProbeOrientation(XVector3by1(120, 0, 0)); // turned by 90 about z
    const XVector3by1 turned = markNow();
    EXPECT_NEAR(turned.x, 10, 1e-9);
    EXPECT_NEAR(turned.y, 10, 1e-9);

    // In this state stepping down drops the rotation and stops following the probe, so the later
    // orientation of 200 has no effect.
    locator.FinetuneHistorySetDec();
    EXPECT_EQ(markNow(), XVector3by1(20, 0, 0)) << "reset";
    locator.SetProbeOrientation(XVector3by1(200, 0, 0));
    EXPECT_EQ(markNow(), XVector3by1(20, 0, 0)) << "no longer active";
}

TEST_F(Finetune, StateOffOrNoCurrentSetChangesNothing)
{
    // The state is still Off after SetUp, so neither step may move the mark.
    locator.FinetuneHistorySetInc();
    locator.FinetuneHistorySetDec();
    EXPECT_EQ(markNow(), XVector3by1(20, 0, 0));
}

TEST_F(Finetune, ShiftsAndZoomFollowTheImagePlane)
{
    SimulatedTrackerSession sim;
    kvz::gps::Dll* session = kvz::gps::Dll::getInstance(false);
    // The expected steps come from the session itself: one unit along each image axis, with
    // upwards being negative y.
    const XVector3by1 lateral = session->GetOffsetToImagePlane(1, 0, 0).GetPosition();
    const XVector3by1 up = session->GetOffsetToImagePlane(0, -1, 0).GetPosition();
    const XVector3by1 normal = session->GetOffsetToImagePlane(0, 0, 1).GetPosition();
    const XVector3by1 start(20, 0, 0);

    toState(IOrganRegister::FinetuneLateral);
    locator.FinetuneHistorySetInc();
    locator.FinetuneHistorySetInc();
    EXPECT_EQ(markNow(), start + lateral * 2);
    locator.FinetuneHistorySetDec();
    toState(IOrganRegister::FinetuneAxial);
    locator.FinetuneHistorySetInc();
    toState(IOrganRegister::FinetuneNormal);
    locator.FinetuneHistorySetDec();
    // Shifts from different states add up: two lateral steps up and one down leave one, then one
    // step up and one against the normal.
    EXPECT_EQ(markNow(), start + lateral + up - normal);

}

TEST_F(Finetune, ZoomScalesAboutTheImagePlaneCentreExceptAt0And1)
{
    SimulatedTrackerSession sim;
    const XVector3by1 centre = kvz::gps::Dll::getInstance(false)->GetImagePlaneCenter().GetPosition();
    const XVector3by1 start(20, 0, 0);
    profile.trackingValue(L"FinetuneStateSkip", 6);
    profile.trackingValue(L"FinetuneZoomStepPercentage", 50);
    toState(IOrganRegister::FinetuneZoom);
    EXPECT_EQ(markNow(), start);
    // With a step of 50 percent the zoom goes from 1 to 0.5, then up twice to 1.5, then down three
    // times to 0. The distance from the centre is multiplied by the zoom, except that 0 does not
    // collapse the marks onto the centre.
    locator.FinetuneHistorySetDec();
    EXPECT_NEAR(markNow().Distance((start - centre) * 0.5 + centre), 0, 1e-9);
    locator.FinetuneHistorySetInc();
    locator.FinetuneHistorySetInc();
    EXPECT_NEAR(markNow().Distance((start - centre) * 1.5 + centre), 0, 1e-9);
    for (int i = 0; i < 3; ++i)
        locator.FinetuneHistorySetDec();
    EXPECT_EQ(markNow(), start) << "zoom 0 leaves the marks unscaled";

    // Re-inserting the set keeps its zoom.
    locator.FinetuneHistorySetInc();
    // The zoom is back at 0.5 here. A known set inserted again must keep its adjustments rather
    // than start over at 1.
    locator.InsertHistorySet(L"s1", at(2023, 1, 1));
    EXPECT_NEAR(markNow().Distance((start - centre) * 0.5 + centre), 0, 1e-9);
}

TEST_F(Finetune, ZoomStepsDownToZeroAndNeverBelow)
{
    profile.trackingValue(L"FinetuneStateSkip", 6);
    toState(IOrganRegister::FinetuneZoom);
    // Zoom 0 leaves the marks unscaled, which needs no session.
    for (int i = 0; i < 100; ++i)
        locator.FinetuneHistorySetDec();
    // 0.01 has no exact binary form, so 100 subtractions could leave a tiny remainder that would
    // scale the mark onto the centre. The unchanged position shows that the zoom ended at exactly
    // 0.
    EXPECT_EQ(markNow(), XVector3by1(20, 0, 0));
    for (int i = 0; i < 5; ++i)
        locator.FinetuneHistorySetDec();
    EXPECT_EQ(markNow(), XVector3by1(20, 0, 0));

    // One step up from exactly 0 is 0.01.
    SimulatedTrackerSession sim;
    const XVector3by1 centre = kvz::gps::Dll::getInstance(false)->GetImagePlaneCenter().GetPosition();
    // This also proves that the five extra steps down were not counted: from -0.05 a step up would
    // give -0.04 instead of 0.01. The session is needed from here on, as scaling uses the image
    // plane centre.
    locator.FinetuneHistorySetInc();
    EXPECT_NEAR(markNow().Distance((XVector3by1(20, 0, 0) - centre) * 0.01 + centre), 0, 1e-9);
}

} // namespace
