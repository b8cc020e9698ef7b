/*
 * Takes locators through one-point and three-point organ registration, from the guide texts and
 * collected points to the organ.xml entries whose marks are carried into a new registration. The
 * fixture loads a small string table, and the helpers build organ.xml text that is written to its
 * folder and read back through IOrganRegister::GetLastOrgan. The configured scheme is state in the
 * profile, so OrganReg_Scheme has to be written before the calls that depend on it. LocatorFactory
 * additionally holds one shared locator, which must not survive into the next test.
 */
#include "OrganRegistrationFixture.h"
#include "TrackerTestRecords.h"

#include "foundation/KvzTString.h"
#include "gps/LocatorFactory.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gpstest::Mat;
using gpstest::Vec;

class RegistrationScheme : public ::testing::Test, public OrganRegistrationFixture {
protected:
    RegistrationScheme()
    {
        // The formats nest: singleline1p makes "Scheme1P at Portal vein" from scheme and landmark,
        // and done wraps it as "Done: Scheme1P at Portal vein". The scheme.3p entry gives the
        // bracketed form, such as "Scheme3P[Hilum|Dome|Tip]". Changing an entry changes the texts
        // expected below.
        KvzTString::loadStringTable(folder.write("strings.txt", "organreg.msg.scheme1p.unknown=No landmark yet\n"
                                                                "organreg.msg.scheme1p.position=Mark the %s\n"
                                                                "organreg.msg.scheme3p.unknown=No points yet\n"
                                                                "organreg.msg.scheme3p.p1=First the %s\n"
                                                                "organreg.msg.scheme3p.p2=Then the %s\n"
                                                                "organreg.msg.scheme3p.p3=Last the %s\n"
                                                                "organreg.msg.done=Done: %s\n"
                                                                "organreg.msg.scheme.singleline1p=%s at %s\n"
                                                                "organreg.msg.scheme.singleline3p=%s at %s, %s, %s\n"
                                                                "organreg.msg.scheme.3p=%s[%s|%s|%s]\n"));
    }
    ~RegistrationScheme() override
    {
        // Neither belongs to the test object, so both are dropped here; a locator left behind
        // could still be handed out by GetLocator(false) in the next test.
        KvzTString::unloadStringTable();
        LocatorFactory::DestroyLocator();
    }
};

CGpsMark markAt(const Vec& p)
{
    return CGpsMark(-1, XVector3by1(p[0], p[1], p[2]));
}

TEST_F(RegistrationScheme, OnePointGuidesFollowTheSteps)
{
    GLocator locator;
    EXPECT_EQ(locator.GetGuide(), CString(L"No landmark yet"));
    locator.Next(markAt({1, 2, 3}));
    EXPECT_FALSE(locator.IsStarted()) << "Next before Start changes nothing";
    EXPECT_EQ(locator.CountOrganPoints(), 0u);

    locator.Start();
    EXPECT_EQ(locator.GetGuide(), CString(L"Mark the Portal vein"));
    CGpsMark landmark = markAt({1, 2, 3});
    landmark.SetOrientation(10, 20, 30);
    // One point completes this scheme, so the same call stores the landmark and ends the
    // registration, and the guide turns from instruction to summary.
    locator.Next(landmark);
    EXPECT_TRUE(locator.IsDone());
    EXPECT_EQ(locator.GetGuide(), CString(L"Done: Scheme1P at Portal vein"));
    EXPECT_EQ(locator.GetOriginPosition(), XVector3by1(1, 2, 3));
    EXPECT_EQ(locator.GetLandmarkOrientation(), XVector3by1(10, 20, 30));
    std::vector<CGpsMark> points;
    ASSERT_EQ(locator.GetOrganPoints(points), 1u);
    EXPECT_EQ(points[0].GetID(), -1);

    locator.Cancel();
    EXPECT_FALSE(locator.IsStarted());
    EXPECT_EQ(locator.GetOriginPosition(), XVector3by1());
}

TEST_F(RegistrationScheme, CopiesTakeTheSchemeButNotTheMarkers)
{
    GLocator3P locator;
    locator.Start();
    for (const Vec& p : {Vec{1, 0, 0}, Vec{2, 0, 0}, Vec{3, 0, 0}})
        locator.Next(markAt(p));
    locator.AppendMarker(markAt({5, 5, 5}));
    // Points and done state come along, and the origin is the first point, (1, 0, 0). The marker
    // at (5, 5, 5) stays with the source.
    const GLocator3P copy(locator);
    EXPECT_TRUE(copy.IsDone());
    EXPECT_EQ(copy.CountOrganPoints(), 3u);
    EXPECT_EQ(copy.GetOriginPosition(), XVector3by1(1, 0, 0));
    EXPECT_EQ(copy.CountMarkers(), 0u);
    GLocator3P assigned;
    // The target gets a marker of its own first; if the assignment took markers over, index 0
    // would no longer hold (6, 6, 6).
    assigned.AppendMarker(markAt({6, 6, 6}));
    assigned = locator;
    EXPECT_TRUE(assigned.IsDone());
    EXPECT_EQ(assigned.GetMarker(0).GetPosition(), XVector3by1(6, 6, 6)) << "assignment leaves the markers";
}

TEST_F(RegistrationScheme, ThreePointGuidesNameEachPointAndAFourthNextChangesNothing)
{
    GLocator3P locator;
    EXPECT_EQ(locator.GetGuide(), CString(L"No points yet"));
    locator.Next(markAt({1, 1, 1}));
    EXPECT_EQ(locator.CountOrganPoints(), 0u);

    locator.Start();
    const std::vector<std::wstring> guides = {L"First the Hilum", L"Then the Dome", L"Last the Tip"};
    for (int i = 0; i < 3; ++i) {
        // The guide names the point still to be taken, so it is read before Next.
        EXPECT_EQ(locator.GetGuide().str(), guides[i]);
        locator.Next(markAt({10.0 * i, 0, 0}));
    }
    EXPECT_TRUE(locator.IsDone());
    EXPECT_EQ(locator.GetGuide(), CString(L"Done: Scheme3P at Hilum, Dome, Tip"));
    locator.Next(markAt({99, 99, 99}));
    std::vector<CGpsMark> points;
    ASSERT_EQ(locator.GetOrganPoints(points), 3u);
    EXPECT_EQ(points[2].GetPosition(), XVector3by1(20, 0, 0));
    // The marks came in without names; the locator gives each one the landmark name of its step.
    EXPECT_EQ(points[1].GetName(), CString(L"Dome"));
    EXPECT_EQ(locator.GetOriginPosition(), XVector3by1(0, 0, 0));

    locator.Start();
    EXPECT_EQ(locator.CountOrganPoints(), 0u) << "a new start drops the points";
}

TEST_F(RegistrationScheme, TheSharedLocatorFollowsTheConfiguredScheme)
{
    // With true the factory reads the configuration again. Nothing is configured, so the pointer
    // is empty, whereas a locator object asked directly falls back to 3P.
    const std::shared_ptr<IOrganRegister> first = LocatorFactory::GetLocator(true);
    EXPECT_FALSE(first) << "no scheme configured";
    GLocator3P probe;
    EXPECT_EQ(probe.ActiveSchemeToString(), CString(L"Scheme3P[Hilum|Dome|Tip]")) << "a missing scheme reads as 3P";

    write(L"OrganReg_Scheme", L"Scheme3P");
    const std::shared_ptr<IOrganRegister> three = LocatorFactory::GetLocator(true);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->GetSchemeID(), IOrganRegister::Scheme3P);
    EXPECT_EQ(LocatorFactory::GetLocator(true), three) << "same scheme, same locator";

    write(L"OrganReg_Scheme", L"Scheme1P");
    // The profile already says Scheme1P, but false hands out the locator held so far. A changed
    // scheme takes effect only with the next reload.
    EXPECT_EQ(LocatorFactory::GetLocator(false), three) << "without reload the old one stays";
    const std::shared_ptr<IOrganRegister> one = LocatorFactory::GetLocator(true);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->GetSchemeName(), CString(L"Scheme1P"));

    sysutil::DeleteProfileValue(L"Settings\\GPSTracking", L"OrganReg_Scheme");
    EXPECT_FALSE(LocatorFactory::GetLocator(true));
    EXPECT_FALSE(LocatorFactory::GetLocator(false)) << "released";

    // These overloads choose by name or enum value and need no configured scheme, which was
    // deleted just above. An unknown name or value gives an empty pointer, not a default scheme.
    EXPECT_FALSE(LocatorFactory::GetLocator(L"scheme1p")) << "names are case-sensitive";
    EXPECT_TRUE(LocatorFactory::GetLocator(IOrganRegister::Scheme1P));
    EXPECT_FALSE(LocatorFactory::GetLocator(static_cast<IOrganRegister::RegScheme>(2)));
}

// organ.xml of study1 with one entry: a registration and the marks.
std::string organEntry(const std::string& registration, const std::string& marks)
{
    return "<?xml version=\"1.0\"?><Organs><Organ studypath=\"study1\" name=\"Liver\">"
           "<date day=\"5\" month=\"3\" year=\"2024\" hour=\"10\" minute=\"0\" second=\"0\"/>" +
           registration + "<Marks>" + marks + "</Marks></Organ></Organs>";
}

std::string point(int index, const std::string& name, const Vec& p, int fiducials = 0)
{
    // std::to_string prints six decimals, so finer coordinates would be rounded in the file. The
    // fiducial count matters later: a mark whose count differs from that of its landmarks is not
    // carried over.
    return "<Point index=\"" + std::to_string(index) + "\" name=\"" + name + "\" x=\"" + std::to_string(p[0]) +
           "\" y=\"" + std::to_string(p[1]) + "\" z=\"" + std::to_string(p[2]) + "\" fiducial_size=\"" +
           std::to_string(fiducials) + "\"/>";
}

std::string mark(int index, const Vec& p, int fiducials = 0)
{
    return "<Mark index=\"" + std::to_string(index) + "\" x=\"" + std::to_string(p[0]) + "\" y=\"" +
           std::to_string(p[1]) + "\" z=\"" + std::to_string(p[2]) + "\" fiducial_size=\"" + std::to_string(fiducials) +
           "\"/>";
}

TEST_F(RegistrationScheme, AnEntryIsCompatibleOnlyWithTheActiveSchemeAndLandmarks)
{
    write(L"OrganReg_Scheme", L"Scheme1P");
    // Each call overwrites the same organ.xml and reads it back, so the cases differ in nothing
    // but the Registration text.
    const auto entryWith = [&](const std::string& registration) {
        folder.write("patient/organ.xml", organEntry(registration, mark(0, {1, 2, 3})));
        return IOrganRegister::GetLastOrgan(CString(organFile()));
    };
    EXPECT_TRUE(IOrganRegister::IsEqualToActiveScheme(
        entryWith("<Registration scheme=\"Scheme1P\">" + point(0, "Portal vein", {0, 0, 0}) + "</Registration>")));
    EXPECT_FALSE(IOrganRegister::IsEqualToActiveScheme(
        entryWith("<Registration scheme=\"Scheme1P\">" + point(0, "Gallbladder", {0, 0, 0}) + "</Registration>")));
    EXPECT_FALSE(IOrganRegister::IsEqualToActiveScheme(entryWith(
        "<Registration scheme=\"Scheme3P\">" + point(0, "Hilum", {0, 0, 0}) + point(1, "Dome", {1, 0, 0}) +
        point(2, "Tip", {0, 1, 0}) + "</Registration>")));
    EXPECT_FALSE(IOrganRegister::IsEqualToActiveScheme(entryWith("<Registration scheme=\"Scheme9P\"/>")));
    EXPECT_FALSE(IOrganRegister::IsEqualToActiveScheme(entryWith("")));

    // The three-point entry refused above is now accepted although its text is the same: the
    // answer depends on the profile at the time of the call.
    write(L"OrganReg_Scheme", L"Scheme3P");
    EXPECT_TRUE(IOrganRegister::IsEqualToActiveScheme(entryWith(
        "<Registration scheme=\"Scheme3P\">" + point(0, "Hilum", {0, 0, 0}) + point(1, "Dome", {1, 0, 0}) +
        point(2, "Tip", {0, 1, 0}) + "</Registration>")));
}

TEST_F(RegistrationScheme, ApplyingALoadedSchemeConfiguresIt)
{
    GLocator3P loaded;
    folder.write("reg.xml", "<Registration scheme=\"Scheme3P\">" + point(0, "A", {0, 0, 0}) + point(1, "B", {0, 0, 0}) +
                                point(2, "C", {0, 0, 0}) + "</Registration>");
    loaded.LoadScheme(CEntity(folder.wide(L"/reg.xml").c_str(), 0));
    EXPECT_EQ(loaded.LoadedSchemeToString(), CString(L"Scheme3P[A|B|C]"));
    // Applying writes the loaded names to the profile under keys made of organ, scheme and point,
    // so the second name, B, is found at Liver_Scheme3P_P2. After that the loaded scheme is the
    // active one.
    loaded.ApplyLoadedScheme();
    EXPECT_EQ(sysutil::GetProfileStringW(L"Settings\\GPSTracking", L"Liver_Scheme3P_P2", L""), L"B");
    EXPECT_TRUE(loaded.IsEqualToActiveScheme());

    GLocator3P none;
    // Nothing was loaded, so there are 0 names instead of three: the string stays empty and the
    // mismatch is logged once.
    const auto lines = LogLineCapture::during([&] { EXPECT_EQ(none.LoadedSchemeToString(), CString()); });
    EXPECT_EQ(linesWith(lines, L"The number of named organ points 0 is unexpected").size(), 1u);
}

// Stored landmarks and one biopsy mark; the current landmarks are the stored
// ones moved rigidly by q and t, so the mark must land on q·m + t.
TEST_F(RegistrationScheme, ThreePointRegistrationCarriesMarksThroughTheLandmarksMotion)
{
    write(L"OrganReg_Scheme", L"Scheme3P");
    // The three landmarks are not in line and their mutual distances differ, so they determine the
    // rotation fully and a mixed-up order would show in the result.
    const Vec l0{10, 20, 30}, l1{50, 25, 30}, l2{15, 60, 42}, m{30, 35, 20};
    const Mat q = gpstest::rotation(35, -20, 50);
    const Vec t{-7, 12, 4};
    const auto moved = [&](const Vec& p) {
        Vec out = t;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                out[i] += q[i][k] * p[k];
        return out;
    };
    folder.write("patient/organ.xml",
                 organEntry("<Registration scheme=\"Scheme3P\">" + point(0, "Hilum", l0) + point(1, "Dome", l1) +
                                point(2, "Tip", l2) + "</Registration>",
                            mark(5, m) + mark(6, l1, 1)));

    GLocator3P locator;
    locator.Start();
    for (const Vec& p : {l0, l1, l2})
        locator.Next(markAt(moved(p)));
    std::vector<CGpsMark> marks;
    // The current landmarks are complete before the history is loaded, because the motion follows
    // from both sets. A mark that cannot be carried over keeps its place as a reset mark, so the
    // count is still 2.
    const auto lines = LogLineCapture::during([&] {
        locator.LoadCompatibleHistoryOrgans(IOrganRegister::GetLastOrgan(CString(organFile())));
        ASSERT_EQ(locator.GetHistorySet(0, marks), 2u);
    });
    const Vec want = moved(m);
    EXPECT_NEAR(marks[0].GetPosition().Distance(XVector3by1(want[0], want[1], want[2])), 0, 1e-4);
    EXPECT_EQ(marks[0].GetID(), 5);
    // The second mark was taken with a fiducial sensor the landmarks lacked.
    EXPECT_TRUE(marks[1].IsReset());
    EXPECT_EQ(linesWith(lines, L"The numbers of fiducial sensors between the history markers and their registration "
                               L"landmarks do not match")
                  .size(),
              1u);
}

// Three landmarks in one place define no directions, so no rotation can be derived and only the
// offset from the landmark counts. The mark at (12, 23, 34) is (2, 3, 4) away from (10, 20, 30);
// added to the first current landmark, (100, 0, 0), this gives (102, 3, 4).
TEST_F(RegistrationScheme, CoincidentPriorLandmarksCarryMarksByTranslationOnly)
{
    const Vec l{10, 20, 30};
    folder.write("patient/organ.xml",
                 organEntry("<Registration scheme=\"Scheme3P\">" + point(0, "Hilum", l) + point(1, "Dome", l) +
                                point(2, "Tip", l) + "</Registration>",
                            mark(1, {12, 23, 34})));
    GLocator3P locator;
    locator.Start();
    for (const Vec& p : {Vec{100, 0, 0}, Vec{140, 30, 0}, Vec{90, 50, 10}})
        locator.Next(markAt(p));
    const CEntity organ = IOrganRegister::GetLastOrgan(CString(organFile()));
    CGpsMark out(1);
    // The order matters: until SetPriorRegistrationInfo has run, the result is a reset mark, not
    // the stored coordinates.
    locator.TransformLocation(organ.Query(L"./Marks/Mark"), out);
    EXPECT_TRUE(out.IsReset()) << "no prior registration prepared yet";
    locator.SetPriorRegistrationInfo(organ);
    locator.TransformLocation(organ.Query(L"./Marks/Mark"), out);
    EXPECT_EQ(out.GetPosition(), XVector3by1(102, 3, 4));
}

TEST_F(RegistrationScheme, StoringAnUnfinishedOnePointRegistrationWritesZeros)
{
    GLocator locator;
    CEntity organ(L"Organ");
    // Success here does not mean that a landmark was taken: the locator was never started and
    // still writes a point of zeros. The three-point scheme refuses in the same state.
    EXPECT_TRUE(locator.StoreRegistrationData(organ));
    const CEntity registration = organ.Query(L"./Registration[@scheme = 'Scheme1P']");
    const CEntity stored = registration.Query(L"./Point[@index = 0]");
    ASSERT_TRUE(stored.IsValid());
    EXPECT_EQ(stored.GetAttribute(L"x"), L"0.000000");
    EXPECT_EQ(stored.GetAttribute(L"a"), L"0.000000");
    EXPECT_EQ(organ.GetAttribute(L"name"), L"Liver");

    GLocator3P three;
    EXPECT_FALSE(three.StoreRegistrationData(organ)) << "three points or nothing";
    CEntity none;
    EXPECT_FALSE(locator.StoreRegistrationData(none));
}

TEST_F(RegistrationScheme, AStoredRegistrationReadsBackAsTheSameScheme)
{
    write(L"OrganReg_Scheme", L"Scheme1P");
    GLocator locator;
    // The marker lies (3, 3, 3) from the landmark at (4, 5, 6). The next registration has its
    // landmark at (14, 5, 6), so the same offset leads to (17, 8, 9).
    registerAt(locator, XVector3by1(4, 5, 6));
    locator.AppendMarker(CGpsMark(2, XVector3by1(7, 8, 9)));
    locator.StoreOrgan(study("study1"));

    GLocator next;
    registerAt(next, XVector3by1(14, 5, 6));
    next.LoadCompatibleHistoryOrgans(IOrganRegister::GetLastOrgan(CString(organFile())));
    std::vector<CGpsMark> marks;
    ASSERT_EQ(next.GetHistorySet(0, marks), 1u);
    EXPECT_EQ(marks[0].GetPosition(), XVector3by1(17, 8, 9)) << "one point: translation only";
    EXPECT_EQ(next.GetHistorySetVersion(0).Right(7), CString(L"_study1"));
}

} // namespace
