// Reading an XML report file into a fresh document and closing it again, as
// the report screen does when an exam's reports are opened:
//  - "page of N controls": one page of N controls (static texts, edits, check
//    boxes and lines in turn), every control's window made and destroyed;
//  - "N combos beside M lists": one page of N combo boxes without a list of
//    their own, each taking the entries of a shared list of its tag that
//    lies after M other lists in the file.
// Reported in ms per file; the time should grow with the size of the file,
// not its square (a file four times the size within five times the time).
#include "BenchWindowApplication.h"

#include "Reporting/CReportWnd.h"
#include "foundation/kvzXMLFile.h"
#include "platform/ProfileStore.h"
#include "platform/gui/CWnd.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kFirstId = 50000;
constexpr COLORREF kColours[4] = {RGB(10, 20, 30), RGB(40, 60, 120), RGB(50, 50, 50), RGB(20, 40, 80)};

std::string place(int i)
{
    return " rLeft=\"" + std::to_string(i % 40 * 20) + "\" rTop=\"" + std::to_string(i / 40 % 30 * 20) +
           "\" rWidth=\"18\" rHeight=\"18\"";
}

std::string pageOfControls(int count)
{
    std::string controls;
    for (int i = 0; i < count; ++i) {
        // Edit, static text, check box, line; a line takes the first free
        // id above 300 whatever the file says.
        const int type = (i % 4 == 3) ? 8 : i % 4;
        controls += "<Control id=\"" + std::to_string(kFirstId + i) + "\" type=\"" + std::to_string(type) + "\"" +
                    place(i) + " tag=\"[t" + std::to_string(i) + "]\" caption=\"c" + std::to_string(i) + "\"/>";
    }
    return "<Page type=\"0\">" + controls + "</Page>";
}

std::string combosBesideLists(int combos, int lists)
{
    std::string page = "<Page type=\"0\">";
    for (int i = 0; i < combos; ++i)
        page += "<Control id=\"" + std::to_string(i + 1) + "\" type=\"4\"" + place(i) + " tag=\"[c" +
                std::to_string(i) + "]\"/>";
    page += "</Page><Extras>";
    for (int i = 0; i < lists; ++i)
        page += "<List tag=\"[other" + std::to_string(i) + "]\"><Item id=\"1\" name=\"x\"/></List>";
    for (int i = 0; i < combos; ++i)
        page += "<List tag=\"[c" + std::to_string(i) + "]\" selected=\"0\"><Item id=\"" + std::to_string(i) +
                "\" name=\"n\"/></List>";
    return page + "</Extras>";
}

// Reads the file into a fresh document and destroys it, each round.
void readAndClose(benchmark::State& state, const std::string& body, int expectedControls)
{
    kvzbench::windowApplication();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_reporting_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    platform::ProfileStore::setFolder(folder);
    const std::filesystem::path path = folder / "bench.rpt.xml";
    std::ofstream(path) << "<Report name=\"x\" type=\"report\" id=\"1\" appID=\"3\"><Header/>" << body << "</Report>";
    {
        CWnd screen;
        screen.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 820, 620), nullptr, 0);
        for (auto _ : state) {
            auto report = std::make_unique<CReportWnd>(kColours);
            kvzXMLFile file;
            if (!file.open(path.wstring(), false)) {
                state.SkipWithError("the file does not parse");
                break;
            }
            report->serialize(true, &screen, file);
            const CReportPageWnd* page = report->GetPage(0);
            if (!page || page->GetControlCount() != expectedControls) {
                state.SkipWithError("the page does not hold every control");
                break;
            }
            report.reset();
        }
    }
    platform::ProfileStore::setFolder({});
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void BM_PageOfControls(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    readAndClose(state, pageOfControls(count), count);
}
BENCHMARK(BM_PageOfControls)
    ->Name("page of N controls")
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16384)
    ->Unit(benchmark::kMillisecond);

void BM_CombosBesideLists(benchmark::State& state)
{
    const int combos = static_cast<int>(state.range(0));
    readAndClose(state, combosBesideLists(combos, static_cast<int>(state.range(1))), combos);
}
BENCHMARK(BM_CombosBesideLists)
    ->Name("N combos beside M lists")
    ->Args({100, 3900})
    ->Args({400, 15600})
    ->Args({1000, 15000})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
