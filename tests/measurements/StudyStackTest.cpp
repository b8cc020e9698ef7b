/*
 * Checks how a measurement collection swaps its state when an earlier study is pushed over the
 * current one, and how named study inputs are stored and used in formulas. The fixture writes
 * small study files, loads or pushes them, and reads inputs back by name. The value stack comes
 * from a static accessor, so tests fill it directly and clear it through the collection at the
 * end. Pushes nest, and each pop brings back the values, inputs and fetus numbers from before the
 * matching push.
 */
#include "MeasurementScratch.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/StudyInput.h"

#include <gtest/gtest.h>

namespace {

class StudyStackTest : public ::testing::Test {
protected:
    ~StudyStackTest() override { CPackage::DeleteAll(); }

    // Each study in a file of its own: documents stay open while pushed.
    kvzXMLNode study(const std::string& children)
    {
        // The vector holds pointers, so growing it does not move the documents whose root nodes
        // were handed out earlier.
        files.push_back(std::make_unique<XmlText>("<study>" + children + "</study>", scratch.folder));
        return files.back()->root();
    }
    static double input(const CMeasurementCollection& collection, const std::wstring& name)
    {
        // A missing input gives -1, which keeps it apart from an input that is present but reads
        // as 0. The number comes back in the input's own unit.
        CValue value(-1.0, CValue::UNIT_MM);
        return collection.findStudyInput(name, value) ? value.getValue() : -1.0;
    }

    // Members are destroyed in reverse order, so the collection goes first, then the open
    // documents, then the folder that holds their files.
    MeasurementScratch scratch;
    std::vector<std::unique_ptr<XmlText>> files;
    CMeasurementCollection collection;
};

TEST_F(StudyStackTest, NestedPushesAndPopsRestoreValuesInputsAndFetuses)
{
    auto& stack = CMeasurementCollection::GetStack();
    // Kept so that the end of the test can compare addresses: the same object has to come back,
    // not an equal one.
    auto* own = new CMeasurementValue();
    stack.emplace_back(L"current", own);
    collection.LoadStudyInput(scratch.settings("current.xml", R"(<study><input><LMP unit="mm">7</LMP></input></study>)"));
    collection.SetFetusCount(2);
    collection.SetCurrentFetus(1);

    const kvzXMLNode a = study(R"(<ob_info><fetuses>3</fetuses></ob_info><input><GA unit="cm">2.5</GA></input>)");
    collection.pushStudy(a);
    // The push sets the current values aside and replaces the inputs outright, so LMP is no longer
    // found while this study is on top.
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(collection.GetFetusCount(), 3);
    EXPECT_DOUBLE_EQ(input(collection, L"ga"), 2.5);
    EXPECT_DOUBLE_EQ(input(collection, L"LMP"), -1.0);
    stack.emplace_back(L"a", new CMeasurementValue());

    // This study names no fetus count, so the 3 of the study below it stays. Its HC has no
    // readable number and is found with the value 0, not treated as missing.
    collection.pushStudy(study(R"(<input><HC>abc</HC></input>)"));
    EXPECT_EQ(collection.GetFetusCount(), 3);
    EXPECT_DOUBLE_EQ(input(collection, L"hc"), 0.0);
    collection.popStudy();
    EXPECT_DOUBLE_EQ(input(collection, L"GA"), 2.5);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.front().first, L"a");
    collection.popStudy();

    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.front().second, own);
    EXPECT_DOUBLE_EQ(input(collection, L"lmp"), 7.0);
    EXPECT_DOUBLE_EQ(input(collection, L"GA"), -1.0);
    // The earlier study's three fetuses do not stay with the current one.
    EXPECT_EQ(collection.GetFetusCount(), 2);
    EXPECT_EQ(collection.GetCurrentFetus(), 1);
    collection.Clear();
}

TEST_F(StudyStackTest, PopWithoutAPushKeepsTheValues)
{
    auto& stack = CMeasurementCollection::GetStack();
    auto* own = new CMeasurementValue();
    stack.emplace_back(L"current", own);
    // With nothing pushed there is nothing to restore, and the pop must not replace the live
    // values with an empty set.
    collection.popStudy();
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.front().second, own);
    collection.Clear();
}

TEST_F(StudyStackTest, MissingStudyFileEmptiesTheInputsAndKeepsThePath)
{
    collection.LoadStudyInput(scratch.settings("s.xml", R"(<study><input><BPD unit="mm">40</BPD></input></study>)"));
    EXPECT_EQ(collection.GetStudyInput().size(), 1u);
    const std::wstring missing = scratch.folder.file("missing.xml");
    // The inputs of the file loaded before must not survive a failed load, while the path still
    // records what was asked for.
    collection.LoadStudyInput(missing);
    EXPECT_EQ(collection.GetStudyInput().size(), 0u);
    EXPECT_EQ(collection.GetStudyInput().GetPath(), missing);
}

TEST(StudyInputTest, NamesIgnoreCaseAndCopiesTakeTheValuesOnly)
{
    StudyInput input;
    input.SetPath(L"/study.xml");
    input.Set(L"Crl", CValue(12.0, CValue::UNIT_MM));
    CValue out(1.0, CValue::UNIT_CM);
    ASSERT_TRUE(input.Get(L"CRL", out));
    EXPECT_DOUBLE_EQ(out.getValue(), 12.0);
    EXPECT_EQ(out.getUnit(), CValue::UNIT_MM);
    // A failed Get leaves the output as it was, so the 12 from the earlier call is still there.
    EXPECT_FALSE(input.Get(L"BPD", out));
    EXPECT_DOUBLE_EQ(out.getValue(), 12.0);

    // A copy starts without a path. Assignment replaces the values but leaves the target's own
    // path, so the two differ on purpose.
    const StudyInput copy(input);
    EXPECT_TRUE(copy.GetPath().empty());
    EXPECT_TRUE(copy.Get(L"crl", out));
    StudyInput assigned;
    assigned.SetPath(L"/own.xml");
    assigned = input;
    EXPECT_EQ(assigned.GetPath(), L"/own.xml");
    EXPECT_EQ(assigned.size(), 1u);
}

TEST_F(StudyStackTest, StudyInputTagsTakeTheInputInTheTagsUnit)
{
    collection.LoadStudyInput(scratch.settings("s.xml", R"(<study><input><Height unit="mm">1705</Height></input></study>)"));
    // 1705 mm is 170.5 cm, and doubled that gives 341. The second formula reads the same input
    // twice in mm, 1705 + 1705 = 3410. Weight was not loaded, so solving fails with a message of
    // its own.
    const struct {
        const wchar_t* formula;
        bool ok;
        double value;
    } cases[] = {
        {L"$[height{cm}]*2", true, 341.0},
        {L"$[HEIGHT{mm}]+$[HEIGHT{mm}]", true, 3410.0},
        {L"$[Weight{kg}]+1", false, 0.0},
    };
    for (const auto& c : cases) {
        CValue result;
        std::wstring error;
        EXPECT_EQ(CCalculation(L"ID", L"Name", c.formula, CValue::UNIT_NONE).solve(result, error), c.ok) << c.formula;
        if (c.ok)
            EXPECT_DOUBLE_EQ(result.getValue(), c.value) << c.formula;
        else
            EXPECT_EQ(error, L"INF: No input");
    }
}

} // namespace
