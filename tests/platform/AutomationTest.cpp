#include "platform/ConnectionPoint.h"
#include "platform/RunningObjectTable.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

TEST(SafeArray, AcceptsTheFourNumberKindsOnly)
{
    for (const auto& [kind, size] : {std::pair{VT_UI1, 1u}, std::pair{VT_I2, 2u}, std::pair{VT_I4, 4u},
                                     std::pair{VT_R8, 8u}}) {
        auto array = SafeArray::Create(kind, {{3, 0}, {2, 5}});
        ASSERT_TRUE(array) << kind;
        EXPECT_EQ(array->ElementSize(), size);
        EXPECT_EQ(array->ByteCount(), 6 * size);
        EXPECT_EQ(array->Bound(1).lLbound, 5);
    }
    EXPECT_FALSE(SafeArray::Create(VT_BSTR, {{3, 0}}));
    EXPECT_FALSE(SafeArray::Create(VT_I4, {}));
    // A product past what any frame needs is refused, not wrapped.
    EXPECT_FALSE(SafeArray::Create(VT_R8, {{0x10000, 0}, {0x10000, 0}}));
}

TEST(SafeArray, VectorLengthTakesOneDimensionOrASingleRowOrColumn)
{
    struct Case {
        std::vector<SafeArrayBound> bounds;
        std::size_t length;
    };
    for (const Case& c : {Case{{{4, 0}}, 4}, Case{{{1, 0}, {4, 0}}, 4}, Case{{{4, 0}, {1, 0}}, 4},
                          Case{{{2, 0}, {2, 0}}, 0}, Case{{{4, 0}, {1, 0}, {1, 0}}, 0}}) {
        EXPECT_EQ(SafeArray::Create(VT_I4, c.bounds)->VectorLength(), c.length);
    }
}

TEST(SafeArray, ALockedArrayIsNotDestroyed)
{
    auto array = SafeArray::Create(VT_I2, {{2, 0}});
    array->Lock();
    array->Lock();
    EXPECT_EQ(SafeArray::Destroy(array), DISP_E_ARRAYISLOCKED);
    ASSERT_TRUE(array);
    EXPECT_EQ(array->Unlock(), S_OK);
    EXPECT_EQ(SafeArray::Destroy(array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(array->Unlock(), S_OK);
    EXPECT_EQ(array->Unlock(), E_UNEXPECTED);
    EXPECT_EQ(SafeArray::Destroy(array), S_OK);
    EXPECT_FALSE(array);
}

TEST(Variant, ACopyOwnsItsOwnArray)
{
    auto array = SafeArray::Create(VT_I4, {{2, 0}});
    array->Lock();
    array->Elements<std::int32_t>()[0] = 7;
    const Variant referring = Variant::Referring(array.get());
    EXPECT_EQ(referring.Type(), VT_ARRAY | VT_I4);
    Variant copy = referring;
    ASSERT_NE(copy.array(), array.get());
    EXPECT_EQ(copy.array()->LockCount(), 0);
    copy.array()->Elements<std::int32_t>()[0] = 8;
    EXPECT_EQ(array->Elements<std::int32_t>()[0], 7);
    // The referring variant leaves the array to its keeper.
    array->Unlock();
    EXPECT_EQ(SafeArray::Destroy(array), S_OK);

    EXPECT_EQ(Variant().Type(), VT_EMPTY);
    EXPECT_EQ(Variant::Int(3).Type(), VT_I4);
    EXPECT_EQ(Variant::String(L"x").Type(), VT_BSTR);
    EXPECT_EQ(Variant::Bool(true).BoolValue(), VARIANT_TRUE);
    EXPECT_EQ(Variant::Owning(nullptr).Type(), VT_EMPTY);
}

struct CountingSink {
    int calls = 0;
    HRESULT result = S_OK;
};

TEST(ConnectionPoint, FiresEverySinkAndGivesTheLastResult)
{
    ConnectionPoint<CountingSink> point;
    EXPECT_EQ(point.Fire([](CountingSink&) { return E_FAIL; }), S_OK);
    auto first = std::make_shared<CountingSink>();
    auto second = std::make_shared<CountingSink>();
    second->result = S_FALSE;
    std::uint32_t a = 0, b = 0;
    ASSERT_EQ(point.Advise(first, &a), S_OK);
    ASSERT_EQ(point.Advise(second, &b), S_OK);
    EXPECT_NE(a, b);
    EXPECT_EQ(point.Advise(nullptr, &a), E_POINTER);
    const auto call = [](CountingSink& sink) {
        ++sink.calls;
        return sink.result;
    };
    EXPECT_EQ(point.Fire(call), S_FALSE);
    EXPECT_EQ(point.Unadvise(b), S_OK);
    EXPECT_EQ(point.Unadvise(b), E_INVALIDARG);
    EXPECT_EQ(point.Fire(call), S_OK);
    EXPECT_EQ(first->calls, 2);
    EXPECT_EQ(second->calls, 1);
    // A sink may disconnect itself while it is called: the list is not held.
    point.Fire([&](CountingSink&) { return point.Unadvise(a); });
    EXPECT_EQ(point.Count(), 0u);
}

TEST(RunningObjectTable, FindsTheEarliestRegistrationOfAnId)
{
    RunningObjectTable& table = RunningObjectTable::Instance();
    int one = 1, two = 2;
    std::uint32_t first = 0, second = 0;
    EXPECT_FALSE(table.Get(L"Test.Object.1"));
    ASSERT_EQ(table.Register(L"Test.Object.1", &one, &first), S_OK);
    ASSERT_EQ(table.Register(L"Test.Object.1", &two, &second), S_OK);
    EXPECT_EQ(*table.Get(L"Test.Object.1").As<int>(), 1);
    EXPECT_FALSE(table.Get(L"Test.Other.1"));
    EXPECT_EQ(table.Revoke(first), S_OK);
    EXPECT_EQ(table.Revoke(first), E_INVALIDARG);
    EXPECT_EQ(*table.Get(L"Test.Object.1").As<int>(), 2);
    EXPECT_EQ(table.Revoke(second), S_OK);
    EXPECT_FALSE(table.Get(L"Test.Object.1"));
}

TEST(RunningObjectTable, RevokingWaitsForTheLeasesOut)
{
    RunningObjectTable& table = RunningObjectTable::Instance();
    int object = 0;
    std::uint32_t cookie = 0;
    ASSERT_EQ(table.Register(L"Test.Leased.1", &object, &cookie), S_OK);
    auto lease = std::make_unique<RunningObjectTable::Lease>(table.Get(L"Test.Leased.1"));
    ASSERT_TRUE(*lease);
    std::atomic<bool> revoked{false};
    auto revoking = std::async(std::launch::async, [&] {
        table.Revoke(cookie);
        revoked = true;
    });
    EXPECT_EQ(revoking.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_FALSE(revoked);
    lease.reset();
    revoking.get();
    EXPECT_TRUE(revoked);
    EXPECT_FALSE(table.Get(L"Test.Leased.1"));

    // A callback holding its own object's lease may revoke it.
    ASSERT_EQ(table.Register(L"Test.Leased.1", &object, &cookie), S_OK);
    const RunningObjectTable::Lease own = table.Get(L"Test.Leased.1");
    EXPECT_EQ(table.Revoke(cookie), S_OK);
    EXPECT_FALSE(table.Get(L"Test.Leased.1"));
}

} // namespace
