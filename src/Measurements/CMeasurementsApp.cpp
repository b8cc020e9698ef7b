/*
 * Keeps the single application object and lets an earlier study be laid over the current one.
 * pushStudy sets aside the value stack and the fetus numbers before it loads anything, and
 * popStudy takes them back in reverse order, so nested studies unwind correctly. m_savedStacks and
 * m_savedFetuses grow and shrink together.
 */
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "foundation/kvzXMLNode.h"

#include "sysutil/sysutil.h"

CMeasurementsApp& CMeasurementsApp::instance()
{
    static CMeasurementsApp app;
    return app;
}

namespace {
// Constructs the object while the library loads, not on its first use.
[[maybe_unused]] CMeasurementsApp& theApp = CMeasurementsApp::instance();
} // namespace

int CMeasurementsApp::GetProfileIntW(const wchar_t* section, const wchar_t* entry, int defaultValue) const
{
    return sysutil::GetProfileIntW(section, entry, defaultValue);
}

CString CMeasurementsApp::GetProfileStringW(const wchar_t* section, const wchar_t* entry,
                                            const wchar_t* defaultValue) const
{
    return CString(sysutil::GetProfileStringW(section, entry, defaultValue ? defaultValue : L""));
}

void CMeasurementsApp::pushStudy(const kvzXMLNode& study)
{
    // The copy takes over the value pointers, so the clear below must not delete them.
    m_savedStacks.push_back(m_valueStack);
    m_valueStack.clear();
    // Read before SetFetusCount below changes the numbers.
    m_savedFetuses.emplace_back(m_collection ? m_collection->GetFetusCount() : 1,
                                m_collection ? m_collection->GetCurrentFetus() : 0);
    if (!m_collection)
        return;
    const kvzXMLNode obInfo = study.getChildByName(L"ob_info", false);
    if (obInfo.isValid())
        m_collection->SetFetusCount(obInfo.getIntChild(L"fetuses", 1));
    const kvzXMLNode measurements = study.getChildByName(L"measurements", false);
    if (measurements.isValid())
        m_collection->Restore(measurements);
    m_collection->pushStudyInput(study);
}

void CMeasurementsApp::popStudy()
{
    if (!m_savedStacks.empty()) {
        // These values were made for the study being popped; the stack moved in next replaces
        // their pointers.
        for (auto& entry : m_valueStack)
            delete entry.second;
        m_valueStack = std::move(m_savedStacks.back());
        m_savedStacks.pop_back();
        // Copied out, not bound by reference, because pop_back destroys the element.
        const auto [count, current] = m_savedFetuses.back();
        m_savedFetuses.pop_back();
        if (m_collection) {
            m_collection->SetFetusCount(count);
            if (m_collection->GetCurrentFetus() != current)
                m_collection->SetCurrentFetus(current);
        }
    }
    if (m_collection)
        m_collection->popStudyInput();
}
