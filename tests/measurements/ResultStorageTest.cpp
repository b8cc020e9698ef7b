/*
 * Stores measurement values into XML elements, reads them back and compares the two. Besides the
 * full round trip, the tests look at the written attributes themselves, since the text must hold a
 * number exactly and must not depend on the user's locale. For that a scope object switches the
 * whole process to German number formats and back. The fixture provides a new element for each
 * value to be stored.
 */
#include "MeasurementScratch.h"
#include "StackedValues.h"

#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CPackage.h"

#include <gtest/gtest.h>

#include "platform/WideFormat.h"

#include <clocale>
#include <locale>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes decimals with a comma, the way a German user's locale does.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// Compiles the German locale into the folder (the machine need not have it
// installed) and returns whether localedef succeeded.
bool compileGermanLocale(const std::filesystem::path& folder)
{
    // The slash in this path makes localedef write the locale there and not into the system's own
    // locale store.
    const std::string target = (folder / "de_DE.UTF-8").string();
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns an error number instead of setting errno, so a result other than 0
    // means that no child was started and there is nothing to wait for.
    if (posix_spawnp(&child, "localedef", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    // A child ended by a signal has no exit status, so WIFEXITED is tested before the status is
    // read.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A German global locale for one scope, for the C library and the C++
// streams alike.
class GermanLocale {
public:
    // The C++ locale in force is saved before anything is changed. The folder must outlive this
    // object, because LOCPATH may point into it.
    explicit GermanLocale(const ScratchFolder& scratch) : m_previous(std::locale())
    {
        // setlocale returns null and changes nothing when the locale is not installed; the compile
        // step runs just in that case.
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && compileGermanLocale(scratch.path())) {
            // Has to be set before the next setlocale call, which searches this folder for the new
            // locale.
            setenv("LOCPATH", scratch.path().c_str(), 1);
            m_ownPath = true;
            m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        } else {
            // Reached when the locale was installed, but also when compiling it failed. Asking for
            // the current name tells the two apart: after a failure it is still "C".
            m_active = std::setlocale(LC_ALL, nullptr) != std::string("C");
        }
        // The facet is owned by the locale object and deleted with the last locale that uses it.
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    }
    ~GermanLocale()
    {
        std::locale::global(m_previous);
        // The C library returns to "C", the locale a program starts with, and not to a saved
        // setting.
        std::setlocale(LC_ALL, "C");
        if (m_ownPath)
            unsetenv("LOCPATH");
    }
    // A copy would restore the locales in its own destructor while the original scope is still
    // running.
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool active() const { return m_active; }

private:
    std::locale m_previous;
    bool m_ownPath = false;
    bool m_active = false;
};

class ResultStorage : public ::testing::Test {
protected:
    // Starts a new document on each call, so a test can store many values in a loop without one
    // seeing the attributes of another.
    kvzXMLNode newElement()
    {
        file.newDocument(L"measurements", false);
        return file.getRootElement().createElement(L"value", nullptr);
    }

    MeasurementScratch scratch;
    kvzXMLFile file;
};

TEST_F(ResultStorage, EveryAttributeRoundTrips)
{
    TestPackage package(L"OB", 5, 2);
    CMeasurementDescriptor tool(L"BPD", L"Biparietal", static_cast<eMmtType>(4), true);
    package.AddMeasurement(&tool);
    CToolItem item(L"BPD", L"Diameter", CValue::UNIT_CM, true);
    item.setPrecision(3);
    item.setReportName(L"BPD report");
    // The value is in millimetres while the item asks for centimetres, so a mix-up of stored and
    // display unit would show. The last two arguments are column 2 and fetus 1.
    CMeasurementValue value(L"BPD", CValueVariant(CValue(47.25, CValue::UNIT_MM)), item, tool, 2, 1);
    value.setMapId(L"LN.11820-8");
    value.setNull(true);
    value.setModifiedByUser(true);

    kvzXMLNode element = newElement();
    value.store(element);
    const CMeasurementValue restored(element);

    EXPECT_EQ(restored.getId(), L"BPD");
    EXPECT_EQ(restored.getName(), L"Diameter");
    EXPECT_EQ(restored.getMapId(), L"LN.11820-8");
    // The id is split at the dot into two attributes, LN and 11820-8, and joined again on reading.
    EXPECT_EQ(element.getAttribute(L"map_name", L""), L"LN");
    EXPECT_EQ(element.getAttribute(L"map_id", L""), L"11820-8");
    // The display unit does not convert the stored number: 47.25 mm stays 47.25 mm.
    EXPECT_EQ(restored.getValue().getValue(), 47.25);
    EXPECT_EQ(restored.getValue().getUnit(), CValue::UNIT_MM);
    EXPECT_EQ(restored.getFetus(), 1u);
    EXPECT_TRUE(restored.isNull());
    EXPECT_EQ(restored.getDisplayUnit(), CValue::UNIT_CM);
    EXPECT_EQ(restored.getDisplayPrecision(), 3u);
    EXPECT_EQ(restored.getReportName(), L"BPD report");
    EXPECT_EQ(restored.getToolName(), L"Biparietal");
    EXPECT_EQ(restored.getPackageName(), L"OB");
    EXPECT_EQ(restored.getAppId(), 5);
    EXPECT_TRUE(restored.getModifiedByUser());
    EXPECT_TRUE(restored.getShowHeading() == tool.getShowHeading());
    EXPECT_EQ(restored.getColumnId(), 2);
    EXPECT_EQ(restored.getToolItem(), item);
    EXPECT_FALSE(restored.getToolItem().isCalc());
    // No collection knows the tool, so its type stays unknown.
    EXPECT_EQ(restored.getMmtType(), MMT_UNKNOWN);
    EXPECT_TRUE(restored == value);
}

TEST_F(ResultStorage, MapIdsWithoutADotAreNotStored)
{
    // The cases are empty, without a dot, with nothing after the dot and with nothing before it.
    // Each one reads back as an empty id.
    for (const wchar_t* mapId : {L"", L"LOINC", L"LN.", L".X"}) {
        CMeasurementValue value;
        value.setMapId(mapId);
        kvzXMLNode element = newElement();
        value.store(element);
        EXPECT_EQ(CMeasurementValue(element).getMapId(), L"") << mapId;
    }
}

TEST_F(ResultStorage, MicrometresAreWrittenInMillimetres)
{
    CMeasurementValue value;
    value = CValue(1500.0, CValue::UNIT_UM);
    kvzXMLNode element = newElement();
    value.store(element);
    EXPECT_EQ(element.getAttribute(L"value", L""), L"1.5");
    EXPECT_EQ(element.getAttribute(L"unit", L""), L"mm");
    // The change of unit is kept on reading: 1500 µm comes back as 1.5 mm and not as micrometres.
    EXPECT_EQ(CMeasurementValue(element).getValue(), CValue(1.5, CValue::UNIT_MM));
}

TEST_F(ResultStorage, ValuesAreShortestCLocaleTextsUnderAnyLocale)
{
    const GermanLocale german(scratch.folder);
    ASSERT_TRUE(german.active());
    // Proves that C formatting really uses a comma now; without it the loop below could pass with
    // no German locale in effect.
    ASSERT_EQ(platform::wformat(L"%g", 2.5), L"2,5");
    // 1/3 and 0.1 + 0.2 have no short decimal form. The latter needs 0.30000000000000004, and a
    // text cut to fewer digits would fail the exact comparison below.
    for (const double number : {2.5, 1.0 / 3.0, 1e-7, -123456.75, 0.1 + 0.2}) {
        CMeasurementValue value;
        value = CValue(number, CValue::UNIT_MM);
        kvzXMLNode element = newElement();
        value.store(element);
        const std::wstring text = element.getAttribute(L"value", L"");
        EXPECT_EQ(text.find(L','), std::wstring::npos) << text;
        EXPECT_EQ(CMeasurementValue(element).getValue().getValue(), number) << text;
    }
    CMeasurementValue value;
    value = CValue(2.5, CValue::UNIT_MM);
    kvzXMLNode element = newElement();
    value.store(element);
    // A short number stays short: no zeros are added to fill a fixed number of digits.
    EXPECT_EQ(element.getAttribute(L"value", L""), L"2.5");
}

TEST_F(ResultStorage, ACalculationIsWrittenWithItsFormulaAndSolvedValue)
{
    CMeasurementValue value;
    value.setValue(CCalculation(L"R", L"Ratio", L"3*4", CValue::UNIT_RATIO));
    kvzXMLNode element = newElement();
    value.store(element);
    EXPECT_EQ(element.getAttribute(L"valueType", L""), L"1");
    // The attribute holds the solved result, 3*4 = 12, while the formula itself goes into the
    // element's CDATA.
    EXPECT_EQ(element.getAttribute(L"value", L""), L"12");
    EXPECT_EQ(element.getCDATAValue(), L"3*4");
    EXPECT_EQ(element.getChildByName(L"toolitem", false).getAttribute(L"calc", L""), L"1");

    const CMeasurementValue restored(element);
    // Reading gives a calculation again, not a plain number, so the value 12 below belongs to a
    // formula that can still be solved.
    ASSERT_TRUE(restored.getValueVariant().isCalc());
    EXPECT_EQ(restored.getValueVariant().getCalculation()->getCalculation(), L"3*4");
    EXPECT_EQ(restored.getValue(), CValue(12.0, CValue::UNIT_RATIO));
}

TEST_F(ResultStorage, AnEmptyElementRestoresTheDefaults)
{
    // Attributes that are missing fall back to -1 for the ids, an unknown unit and type, and a
    // precision of 2.
    const CMeasurementValue restored(newElement());
    EXPECT_EQ(restored.getAppId(), -1);
    EXPECT_EQ(restored.getColumnId(), -1);
    EXPECT_EQ(restored.getDisplayUnit(), CValue::UNIT_UNKNOWN);
    EXPECT_EQ(restored.getDisplayPrecision(), 2u);
    EXPECT_EQ(restored.getValue().getValue(), 0.0);
    EXPECT_EQ(restored.getMmtType(), MMT_UNKNOWN);
    EXPECT_FALSE(restored.isNull());
}

} // namespace
