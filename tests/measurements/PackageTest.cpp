/*
 * Builds packages from small XML elements and checks what they read: modes, flags, ids and the
 * tools inside. Two kinds of objects are at work: the packages, which live in each test, and the
 * tool descriptors, which sit in a table shared by the packages and are found there by a text key.
 * Several tests follow one descriptor through that table, past a refusal, a second reading and an
 * assignment. The fixture holds the XML documents for the length of a test and empties the shared
 * state afterwards; the tests at the end need neither.
 */
#include "MeasurementScratch.h"

#include "Measurements/CPackage.h"
#include "actions/CProActionCollection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PackageReading : public ::testing::Test {
protected:
    // Descriptors outlive the package that read them, and two tests use the same key X_P_Abdomen,
    // so the table must not carry over from one test to the next.
    ~PackageReading() override { CPackage::DeleteAll(); }

    // The returned node belongs to a document held in the fixture, so it can be passed straight to
    // a constructor. The vector stores pointers, so a later call may grow it without moving
    // earlier documents.
    kvzXMLNode element(const std::string& attributes, const std::string& tools = "")
    {
        documents.push_back(std::make_unique<XmlText>("<package " + attributes + ">" + tools + "</package>",
                                                      scratch.folder));
        return documents.back()->root();
    }

    // Declared before the documents, so the folder is destroyed after them.
    MeasurementScratch scratch;
    std::vector<std::unique_ptr<XmlText>> documents;
};

TEST_F(PackageReading, ModesAreNamedImagingModes)
{
    // The list is split at the comma and not at the space: "M,Color M" gives the two modes M and
    // Color M.
    const CPackage package(element(R"(name="Cardiac" mode="M,Color M")"), 2, L"Cardiology", 4);
    EXPECT_TRUE(package.SupportsMode(CProActionCollection::GetMode(L"M")));
    EXPECT_TRUE(package.SupportsMode(CProActionCollection::GetMode(L"Color M")));
    EXPECT_FALSE(package.SupportsMode(CProActionCollection::GetMode(L"B")));
    EXPECT_EQ(package.GetName(), L"Cardiac");
    EXPECT_EQ(package.GetApp(), 2);
    EXPECT_EQ(package.GetID(), 4);

    // With no mode attribute there is no restriction, so each mode asked for is supported.
    const CPackage everywhere(element(R"(name="All")"), 2, L"Cardiology", 5);
    for (const wchar_t* mode : {L"B", L"M", L"Triplex"})
        EXPECT_TRUE(everywhere.SupportsMode(CProActionCollection::GetMode(mode)));
    EXPECT_TRUE(everywhere.IsVisible());
    EXPECT_FALSE(everywhere.AutoSelect());
    EXPECT_FALSE(everywhere.SupportsDisplay(std::set<EDisplayType>{}));

    const CPackage flags(element(R"(name="F" autoSelect="1" showHeading="1" visible="0" worksheetMode="3")"), 2,
                         L"Cardiology", 6);
    EXPECT_TRUE(flags.AutoSelect());
    EXPECT_TRUE(flags.ShowHeading());
    EXPECT_FALSE(flags.IsVisible());
    EXPECT_EQ(flags.GetWorksheetMode(), 3);
}

TEST_F(PackageReading, ASecondToolOfTheSameNameIsRefusedButKeptInTheTable)
{
    const CPackage package(element(R"(name="OB")", R"(<measurement id="A" name="Length" type="4"/>)"
                                                   R"(<measurement id="B" name="Length" type="5"/>)"
                                                   R"(<measurement id="C" name="Width" type="4" fetus="1"/>)"),
                           5, L"Obstetrics", 0);
    // Of the three elements, B repeats the name Length and is left out, so index 1 holds C and not
    // B.
    ASSERT_EQ(package.GetMmtCount(), 2);
    EXPECT_EQ(package.GetMeasurement(0)->getId(), L"A");
    EXPECT_EQ(package.GetMeasurement(1)->getId(), L"C");
    // An index equal to the count, or a negative one, gives null.
    EXPECT_EQ(package.GetMeasurement(2), nullptr);
    EXPECT_EQ(package.GetMeasurement(-1), nullptr);
    EXPECT_EQ(package.FindMeasurement(L"Width"), package.GetMeasurement(1));
    EXPECT_EQ(package.findMeasurementById(L"B"), nullptr);
    EXPECT_EQ(package.GetMeasurement(0)->getParentPkg(), &package);
    EXPECT_TRUE(package.SupportsFetuses());
    EXPECT_FALSE(package.SupportsAutoTrace());

    // The key joins tool id, package name and the group passed to the constructor with
    // underscores: B, OB and Obstetrics. The refused tool was still read, hence its type 5, but it
    // has no parent package.
    CMeasurementDescriptor* refused = CPackage::sharedDescriptor(L"B_OB_Obstetrics");
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->getType(), 5);
    EXPECT_EQ(refused->getParentPkg(), nullptr);
}

TEST_F(PackageReading, TheSameKeyIsReadInPlaceSoPointersSeeTheReload)
{
    const CPackage first(element(R"(name="P")", R"(<measurement id="X" name="Old" type="4"/>)"), 1, L"Abdomen", 0);
    const CMeasurementDescriptor* taken = first.GetMeasurement(0);
    // Id, package name and group are the same as before, so the key X_P_Abdomen finds the existing
    // descriptor, which is overwritten instead of replaced.
    const CPackage reloaded(element(R"(name="P")", R"(<measurement id="X" name="New" type="9" obtable="1"/>)"), 1,
                            L"Abdomen", 0);
    EXPECT_EQ(reloaded.GetMeasurement(0), taken);
    EXPECT_EQ(taken->getName(), L"New");
    EXPECT_EQ(taken->getType(), 9);
    EXPECT_TRUE(taken->supportsObTable());
    // The parent is now the package that read the descriptor last.
    EXPECT_EQ(taken->getParentPkg(), &reloaded);

    // A second application holds its own descriptors.
    const CPackage other(element(R"(name="P")", R"(<measurement id="X" name="Other" type="4"/>)"), 2, L"Cardiology",
                         1);
    EXPECT_NE(other.GetMeasurement(0), taken);
    EXPECT_EQ(taken->getName(), L"New");
    EXPECT_EQ(CPackage::sharedDescriptor(L"X_P_Abdomen"), taken);
    EXPECT_EQ(CPackage::sharedDescriptor(L"X_P_Cardiology"), other.GetMeasurement(0));
}

TEST_F(PackageReading, AssigningAnEmptyPackageKeepsTheTools)
{
    CPackage package(element(R"(name="P" mode="B")", R"(<measurement id="X" type="4"/>)"), 1, L"Abdomen", 3);
    const CPackage empty;
    package = empty;
    // Assignment takes over name, ids and modes but leaves the target's own tools alone, so the
    // one tool read above is still counted.
    EXPECT_EQ(package.GetMmtCount(), 1);
    EXPECT_EQ(package.GetName(), L"");
    EXPECT_EQ(package.GetID(), -1);
    EXPECT_EQ(package.GetApp(), -1);
    // The earlier limit to B is gone: the empty mode list came with the assignment, and it allows
    // M.
    EXPECT_TRUE(package.SupportsMode(CProActionCollection::GetMode(L"M")));
    // Equality does not look at the tools, since package still holds one that empty was never
    // given.
    EXPECT_TRUE(package == empty);

    const CPackage named(L"Q", 1, 7);
    package = named;
    EXPECT_EQ(package.GetMmtCount(), 1);
    // The name decides before the ids: Q sorts ahead of R although its ids 1 and 7 are larger than
    // 0 and 0.
    EXPECT_TRUE(package < CPackage(L"R", 0, 0));
}

TEST(Package, GeneralVolumeIsNamedExactly)
{
    // Both the exact spelling and the number 6 are needed; a small v or a 5 is enough to fail.
    EXPECT_TRUE(CPackage(L"Volume", 6, 0).IsGenVolumePackage());
    EXPECT_FALSE(CPackage(L"volume", 6, 0).IsGenVolumePackage());
    EXPECT_FALSE(CPackage(L"Volume", 5, 0).IsGenVolumePackage());
    EXPECT_TRUE(CPackage(L"General", 6, 0).IsGeneralPackage());
}

TEST(Package, AnInvalidElementGivesAnEmptyPackageWithTheIds)
{
    // A default node has no attributes to read, so the ids come from the arguments and visibility
    // keeps its default.
    const CPackage package(kvzXMLNode(), 4, L"ABD", 9);
    EXPECT_EQ(package.GetApp(), 4);
    EXPECT_EQ(package.GetID(), 9);
    EXPECT_EQ(package.GetMmtCount(), 0);
    EXPECT_TRUE(package.IsVisible());
}

} // namespace
