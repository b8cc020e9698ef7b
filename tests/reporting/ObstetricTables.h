#pragma once

#include "../measurements/MeasurementScratch.h"

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>

// BPD ages of "Hadlock": 50 mm at 140 days, 60 mm at 168 days (sd 2 over a
// stddev range of 2).
inline constexpr const char* kHadlockBpdAges = R"(<tables author="Hadlock">
  <table type="age" name="BPD" unit="mm" ageunit="days" range="stddev" stddevrange="2"><data>
    <point><mmt>50</mmt><ga>140</ga><sd>2</sd></point>
    <point><mmt>60</mmt><ga>168</ga><sd>2</sd></point>
  </data></table>
</tables>)";

// Points the table folders into the scratch folder, for files written there
// before COBTable::Load.
inline void useObTableFolders(const MeasurementScratch& scratch)
{
    for (const auto& [id, name] : {std::pair{kvzPath::ObTables, "ObTables"}, {kvzPath::UserObTables, "UserObTables"}}) {
        std::filesystem::create_directories(scratch.folder.path() / name);
        kvzPath::setPath(id, (scratch.folder.path() / name).wstring());
    }
}

// One point of a table: the measured value, the age in days and the
// deviation.
struct TablePoint {
    double value;
    double days;
    double sd;
};

// A table file of one author holding one table ("age" or "growth") with a
// deviation range of two.
inline std::string oneTableFile(const char* author, const char* type, const char* name, const char* unit,
                                std::initializer_list<TablePoint> points)
{
    std::ostringstream text;
    text << "<tables author=\"" << author << "\"><table type=\"" << type << "\" name=\"" << name << "\" unit=\""
         << unit << "\" ageunit=\"days\" range=\"stddev\" stddevrange=\"2\"><data>";
    for (const TablePoint& point : points)
        text << "<point><mmt>" << point.value << "</mmt><ga>" << point.days << "</ga><sd>" << point.sd << "</sd></point>";
    text << "</data></table></tables>";
    return text.str();
}
