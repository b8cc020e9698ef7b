#pragma once

#include <ctime>
#include <string>

// How the burner renames a name that collides with one already in a
// folder of the disc: the name's base keeps its extension (and any version
// suffix) and gets the time or a counter before it.
namespace discnames {

// Joliet: "report.pdf" met on Tuesday 4 March 2014 at 14:07:09 becomes
// "report_Tue_Mar__4_14_07_09_2014_.pdf".
std::wstring jolietCollisionName(std::wstring name, const std::tm& now);
// ISO9660: the base cut to 7 characters when longer than 8, then the
// counter: "IMAGE.PNG;1" with 2 becomes "IMAGE2.PNG;1".
std::string isoCollisionName(std::string name, int counter);

} // namespace discnames
