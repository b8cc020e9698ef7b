/*
 * Supplies a simple measurement tool that the factory can make for any type it has a name for, and
 * a counter for tool signals. A test calls registerAll() and fills displaysByType(), after which
 * factory-made tools answer display questions from that table by their own type. The table is
 * shared by the whole process, so a test that fills it has to clear it again.
 */
#pragma once

#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementFactory.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// A two-point tool that publishes the distance between its calipers as the
// result "D" (and "W" when asked), standing in for the real tool classes.
class TestTool : public CMeasurement {
public:
    explicit TestTool(bool flag = false) : m_flag(flag) {}
    ~TestTool() override = default;

    void GetItems(std::vector<CToolItem>& items) const override
    {
        for (const CToolItem& item : getDescriptor().getItems())
            items.push_back(item);
    }
    void GetDisplays(std::set<EDisplayType>& displays) const override
    {
        // Looks the type up without inserting it, so asking about an unlisted type does not grow
        // the shared table. Displays are added to those the caller already holds.
        const auto found = displaysByType().find(GetType());
        if (found == displaysByType().end())
            return;
        displays.insert(found->second.begin(), found->second.end());
    }
    bool IsComplete() const override { return GetCaliperCount() >= 2; }
    void CalcValue() override
    {
        // The same limit as IsComplete(): with fewer than two calipers there is no second point to
        // measure to, and D is not set.
        if (GetCaliperCount() < 2)
            return;
        SetMeasurement(L"D", CalcDistance(GetCaliperPt(0), GetCaliperPt(1)));
    }
    const char* GetToolStringID() const override
    {
        const char* name = CMeasurementFactory::GetClassName(GetType());
        // The fallback covers types without a name in the factory's table, so the result is never
        // null.
        return name ? name : "test.tool";
    }

    // The displays each tool type reports, for the factory's questions.
    static std::map<int, std::set<EDisplayType>>& displaysByType()
    {
        static std::map<int, std::set<EDisplayType>> displays;
        return displays;
    }
    // Every class of the factory's table made as a test tool.
    static void registerAll()
    {
        // Numbers from 0 to 50 without a class name are skipped. The creator returns a new tool on
        // each call and keeps no hold on it.
        for (int type = 0; type <= 50; ++type) {
            if (const char* name = CMeasurementFactory::GetClassName(static_cast<eMmtType>(type)))
                CMeasurementFactory::RegisterClass(name, [](bool flag) -> CMeasurement* { return new TestTool(flag); });
        }
    }

    bool flag() const { return m_flag; }

    using CMeasurement::GetDisplays;
    using CMeasurement::AddCaliper;
    using CMeasurement::CalcArea;
    using CMeasurement::CalcCircumference;
    using CMeasurement::CalcDistance;
    using CMeasurement::DeleteMeasurement;
    using CMeasurement::DeterminePrp;
    using CMeasurement::DrawLine;
    using CMeasurement::GetMeasurement;
    using CMeasurement::GetToolItem;
    using CMeasurement::GetVariable;
    using CMeasurement::LockToNearestCaliper;
    using CMeasurement::MoveCaliper;
    using CMeasurement::SetMeasurement;

private:
    bool m_flag;
};

// Counts the emissions of one tool signal.
class SignalCounter {
public:
    // The slot is bound before it is connected, so an emission finds a target. The signal is given
    // the address of the member slot, which is why a counter can't be copied.
    explicit SignalCounter(cSignal<void, CMeasurement*>& signal)
    {
        m_slot.bind(this, &SignalCounter::onSignal);
        signal.connect(&m_slot);
    }
    SignalCounter(const SignalCounter&) = delete;
    SignalCounter& operator=(const SignalCounter&) = delete;

    int count = 0;
    // Null until the first emission, then the tool that emitted last. The counter does not own it.
    CMeasurement* last = nullptr;

private:
    void onSignal(CMeasurement* tool)
    {
        ++count;
        last = tool;
    }
    cSlot<SignalCounter, void, CMeasurement*> m_slot;
};
