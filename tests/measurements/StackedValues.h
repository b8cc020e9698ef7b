/*
 * Places measurement results on the application's value stack and keeps them alive for one test.
 * The stack holds raw pointers, while ownership stays with the StackedValues object that added
 * them. TestPackage makes the inherited AddMeasurement public.
 */
#pragma once

#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/CPackage.h"

#include <memory>
#include <string>
#include <vector>

// A package that takes tools, so values can be made for them.
class TestPackage : public CPackage {
public:
    using CPackage::AddMeasurement;
    using CPackage::CPackage;
};

// Results on the process's value stack for the time of one test.
class StackedValues {
public:
    StackedValues() = default;
    StackedValues(const StackedValues&) = delete;
    StackedValues& operator=(const StackedValues&) = delete;
    // Runs before m_values is destroyed, so the stack never points to freed values. It clears the
    // whole stack, including entries put there by others.
    ~StackedValues() { CMeasurementsApp::instance().m_valueStack.clear(); }

    CMeasurementValue& add(const std::wstring& tool, const std::wstring& item, CValue value, unsigned int fetus = 0)
    {
        const CMeasurementDescriptor descriptor(tool, tool, static_cast<eMmtType>(4), true);
        // Held by unique_ptr, so the returned reference and the stack's pointer stay valid when
        // the vector grows.
        m_values.push_back(std::make_unique<CMeasurementValue>(tool, CValueVariant(value), CToolItem(item, true),
                                                               descriptor, 0, fetus));
        CMeasurementsApp::instance().m_valueStack.emplace_back(tool, m_values.back().get());
        return *m_values.back();
    }
    CMeasurementValue& add(const std::wstring& tool, const std::wstring& item, double millimetres,
                           unsigned int fetus = 0)
    {
        return add(tool, item, CValue(millimetres, CValue::UNIT_MM), fetus);
    }

    // A result made elsewhere, kept for the test.
    CMeasurementValue& add(std::unique_ptr<CMeasurementValue> value)
    {
        // Moved in first and then read through back(), because the parameter is null after the
        // move.
        m_values.push_back(std::move(value));
        CMeasurementsApp::instance().m_valueStack.emplace_back(m_values.back()->getId(), m_values.back().get());
        return *m_values.back();
    }

private:
    std::vector<std::unique_ptr<CMeasurementValue>> m_values;
};
