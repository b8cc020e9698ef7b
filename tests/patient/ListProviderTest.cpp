/*
 * Checks the registration and default answers of the provider interface, through a provider that
 * adds no behaviour of its own and consumers that log what they are told. NotifyConsumers hands
 * its count to the registered consumers one after another and returns the answer of the last, or 0
 * when there is none.
 */
#include "Patient/IDataConsumer.h"
#include "Patient/IDataProvider.h"
#include "foundation/CEntity.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A provider that keeps every default of the interface.
class PlainProvider : public IDataProvider {
public:
    int Sort(int, int) override { return 0; }
    int Find(int, const std::wstring&, int) override { return -1; }
    int GetCount() const override { return 3; }
    IndexValue GetValue(int, const IndexValue&) const override { return {}; }
    int IsProcessing() const override { return 0; }
    void FillRecords(int, CEntity&, CEntity&, int) const override {}
    std::wstring GetFieldName(unsigned) const override { return {}; }
    int GetFieldOrdinal(const std::wstring&) const override { return -1; }
    int Query(const CEntity&) override { return 1; }
};

class CountingConsumer : public IDataConsumer {
public:
    explicit CountingConsumer(int answer) : answer(answer) {}
    int OnDataChanged(int count) override
    {
        counts.push_back(count);
        return answer;
    }
    int answer;
    std::vector<int> counts;
};

TEST(ListProviderTest, ConsumersAreToldInRegistrationOrder)
{
    PlainProvider provider;
    EXPECT_EQ(provider.NotifyConsumers(5), 0) << "no consumer";

    CountingConsumer first(1), second(2);
    provider.AddConsumer(&first);
    // A null registration has no effect on the round that follows, while a consumer added twice is
    // told twice, so first logs two entries for a single notification.
    provider.AddConsumer(nullptr);
    provider.AddConsumer(&second);
    provider.AddConsumer(&first);
    EXPECT_EQ(provider.NotifyConsumers(-1), 1) << "the last consumer's answer";
    EXPECT_EQ(first.counts, (std::vector<int>{-1, -1}));
    EXPECT_EQ(second.counts, (std::vector<int>{-1}));

    CountingConsumer stranger(9);
    provider.RemoveConsumer(&stranger);
    EXPECT_EQ(provider.NotifyConsumers(4), 1);
    // One removal takes out one registration, the earliest: first, second, first becomes second,
    // first, and the last answer stays 1. Taking out the later one would leave second at the end
    // and give 2.
    provider.RemoveConsumer(&first);
    EXPECT_EQ(provider.NotifyConsumers(7), 1) << "the second registration of first remains";
    EXPECT_EQ(first.counts, (std::vector<int>{-1, -1, 4, 4, 7}));
    EXPECT_EQ(second.counts, (std::vector<int>{-1, 4, 7}));
}

TEST(ListProviderTest, DefaultsOfferNoDeletionAndAllowSelection)
{
    PlainProvider provider;
    EXPECT_EQ(provider.CanDelete(), 0);
    EXPECT_EQ(provider.Delete({0, 1}), 0);
    EXPECT_EQ(provider.GetCount(), 3) << "nothing deleted";
    EXPECT_EQ(provider.CanFillRecords(), 1);
}

} // namespace
