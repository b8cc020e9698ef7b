/*
 * Checks the slots in which the host's callbacks and handles are kept, and the texts of the
 * pregnancy start types. A shared template drives the setters that answer the previous callback
 * through a full exchange, while the setters that answer their own argument are tested apart. The
 * slots outlive a test, so the fixture empties them after each one.
 */
#include "Patient/Patient.h"
#include "Patient/PatientCallbacks.h"

#include <gtest/gtest.h>

namespace {

// The tests use only the addresses of these functions, to tell one stored callback from another.
int hostCallbacksReviewA(const CStringArray&, const CStringArray&)
{
    return 1;
}
int hostCallbacksReviewB(const CStringArray&, const CStringArray&)
{
    return 2;
}
void hostCallbacksPlainA() {}
void hostCallbacksPlainB() {}
int hostCallbacksRestore(const std::wstring&)
{
    return 1;
}
void hostCallbacksStore(const std::wstring&) {}
void hostCallbacksCreate(const CEntity&, const CEntity&, bool) {}

// Every slot starts and ends each test empty.
class HostCallbacksTest : public ::testing::Test {
protected:
    // There is no SetUp that clears the slots, so an empty start depends on this. A slot left set
    // would fail the next exchange at its first check. A new slot needs its reset here too.
    void TearDown() override
    {
        SetReviewCallback(nullptr);
        SetEndStudyCallback(nullptr);
        SetCreateStudyCallback(nullptr);
        SetOpenPatientWndCallback(nullptr);
        SetPostClosePatientWndCallback(nullptr);
        SetRestoreMMTsCallback(nullptr);
        SetStoreMMTsCallback(nullptr);
        SetPostHandleDefaultPatientCallback(nullptr);
        SetBurner(nullptr);
        SetRasDlg(nullptr);
    }
};

// Set twice: the first call answers the empty slot, the second the first
// callback; the getter answers the one set last.
template <class Callback>
void hostCallbacksExpectExchange(Callback (*set)(Callback), Callback (*get)(), Callback first, Callback second)
{
    // The slot must be empty on entry and is empty again on return. It goes from null to first,
    // second and null; when second is itself null, it simply becomes empty one step earlier.
    EXPECT_EQ(nullptr, set(first));
    EXPECT_EQ(first, set(second));
    EXPECT_EQ(second, get());
    EXPECT_EQ(second, set(nullptr));
    EXPECT_EQ(nullptr, get());
}

} // namespace

TEST_F(HostCallbacksTest, SettersAnswerThePreviousCallback)
{
    hostCallbacksExpectExchange(&SetReviewCallback, &GetReviewCallback, &hostCallbacksReviewA, &hostCallbacksReviewB);
    hostCallbacksExpectExchange(&SetEndStudyCallback, &GetEndStudyCallback, &hostCallbacksPlainA, &hostCallbacksPlainB);
    hostCallbacksExpectExchange(&SetOpenPatientWndCallback, &GetOpenPatientWndCallback, &hostCallbacksPlainA,
                                &hostCallbacksPlainB);
    hostCallbacksExpectExchange(&SetPostClosePatientWndCallback, &GetPostClosePatientWndCallback,
                                &hostCallbacksPlainA, &hostCallbacksPlainB);
    // The callback type is named because a bare nullptr argument would make the compiler deduce a
    // different type for it.
    hostCallbacksExpectExchange<CreateStudyCallback>(&SetCreateStudyCallback, &GetCreateStudyCallback,
                                                     &hostCallbacksCreate, nullptr);
    hostCallbacksExpectExchange<RestoreMMTsCallback>(&SetRestoreMMTsCallback, &GetRestoreMMTsCallback,
                                                     &hostCallbacksRestore, nullptr);
    hostCallbacksExpectExchange<StoreMMTsCallback>(&SetStoreMMTsCallback, &GetStoreMMTsCallback,
                                                   &hostCallbacksStore, nullptr);
}

TEST_F(HostCallbacksTest, ThePostHandleDefaultPatientSetterAnswersItsArgument)
{
    // This setter hands back the new callback, so its result cannot be used to restore the
    // previous one.
    EXPECT_EQ(&hostCallbacksPlainA, SetPostHandleDefaultPatientCallback(&hostCallbacksPlainA));
    EXPECT_EQ(&hostCallbacksPlainB, SetPostHandleDefaultPatientCallback(&hostCallbacksPlainB));
    EXPECT_EQ(&hostCallbacksPlainB, patientcallbacks::PostHandleDefaultPatient());
    EXPECT_EQ(nullptr, SetPostHandleDefaultPatientCallback(nullptr));
}

TEST_F(HostCallbacksTest, TheStoredHandlesAreKeptAndAnswered)
{
    // These addresses point at nothing; they are only stored and compared, and must not be
    // dereferenced.
    auto* burner = reinterpret_cast<CStarDiscBurn*>(0x1000);
    auto* window = reinterpret_cast<HWND>(0x2000);
    EXPECT_EQ(burner, SetBurner(burner));
    EXPECT_EQ(window, SetRasDlg(window));
    EXPECT_EQ(burner, patientcallbacks::Burner());
    EXPECT_EQ(window, patientcallbacks::RasDlg());
}

TEST(StartTypeTextTest, TextsAndTheirTypes)
{
    // Each pair is checked in both directions, so a text has to match character for character,
    // spelling included, to find its type again.
    const struct {
        OBStartDate type;
        const wchar_t* text;
    } cases[] = {{LMP, L"LMP"},
                 {OocyteRetrieval, L"Ooctye Retrieval"},
                 {Day3Transfer, L"Day 3 Transfer"},
                 {Day5Transfer, L"Day 5 Transfer"}};
    for (const auto& entry : cases) {
        EXPECT_STREQ(entry.text, Patient::StartTypeString(entry.type));
        EXPECT_EQ(entry.type, Patient::StringToStartType(entry.text));
    }
    // A value without a text of its own gets the text of LMP.
    EXPECT_STREQ(L"LMP", Patient::StartTypeString(static_cast<OBStartDate>(7)));
    // Matched exactly: other letter case or unknown texts are LMP.
    EXPECT_EQ(LMP, Patient::StringToStartType(L"lmp"));
    EXPECT_EQ(LMP, Patient::StringToStartType(L"day 3 transfer"));
    EXPECT_EQ(LMP, Patient::StringToStartType(L""));
}
