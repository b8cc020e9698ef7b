// Reading an XML report file into a fresh document and closing it again, as
// the report screen does when an exam's reports are opened:
//  - "page of N controls": one page of N controls (static texts, edits, check
//    boxes and lines in turn), every control's window made and destroyed;
//  - "N combos beside M lists": one page of N combo boxes without a list of
//    their own, each taking the entries of a shared list of its tag that
//    lies after M other lists in the file;
//  - "N combos sharing a list of 64": one page of N combo boxes of one tag
//    without a list of their own, all taking the one list of 64 entries of
//    that tag, read and saved again (saved_to_read: the saved file's size
//    over the file read's, which the boxes' sharing keeps near 1);
//  - "1000 combos sharing a list of 1000": a million entries taken, far
//    beyond what a report holds, refused as damaged before a box is made;
//  - "N combos sharing one item of L characters": one page of N combo
//    boxes of one tag taking one list of a single entry, selected, read and
//    saved again while the boxes together take no more characters than a
//    report may hold (N of 64 to 4096), else refused as damaged before a
//    box is made (L of 128N, 16384 to a million); each size's file is
//    about four times the one before.
//  - "caption of N references to an entity of L characters": a file of one
//    edit whose caption references, N times, one entity of L characters
//    declared in the file's DOCTYPE (999 x 65,536 is 65 million characters
//    from a file of 69 KB), refused before any text is built; peak_MB: the
//    most the process has held, to be read from a run of this case alone.
// Reported in ms per file; the time should grow with the size of the file,
// not its square (a file four times the size within five times the time).
// held_MB: the most the heap grew while a read document was open, which
// should grow as the time does; file_KB: the size of the file read.
#include "BenchWindowApplication.h"

#include "Reporting/CReportWnd.h"
#include "Reporting/ReportControlFile.h"
#include "foundation/kvzXMLFile.h"
#include "platform/ProfileStore.h"
#include "platform/gui/CWnd.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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

std::string combosSharingAList(int combos, int entries, std::size_t nameLength = 0)
{
    std::string page = "<Page type=\"0\">";
    for (int i = 0; i < combos; ++i)
        page += "<Control id=\"" + std::to_string(i + 1) + "\" type=\"4\"" + place(i) + " tag=\"[shared]\"/>";
    page += "</Page><List tag=\"[shared]\" selected=\"0\">";
    for (int i = 0; i < entries; ++i)
        page += "<Item id=\"" + std::to_string(i) + "\" name=\"" +
                (nameLength > 0 ? std::string(nameLength, 'w') : "entry " + std::to_string(i)) + "\"/>";
    return page + "</List>";
}

// What the program holds on its heap now, small blocks and mapped ones.
double heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Reads the file into a fresh document, saves it again when asked, and
// destroys it, each round.
void readAndClose(benchmark::State& state, const std::string& body, int expectedControls, bool save = false)
{
    kvzbench::windowApplication();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_reporting_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    platform::ProfileStore::setFolder(folder);
    const std::filesystem::path path = folder / "bench.rpt.xml";
    const std::filesystem::path saved = folder / "saved.rpt.xml";
    std::ofstream(path) << "<Report name=\"x\" type=\"report\" id=\"1\" appID=\"3\"><Header/>" << body << "</Report>";
    double held = 0;
    {
        CWnd screen;
        screen.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 820, 620), nullptr, 0);
        for (auto _ : state) {
            const double before = heapInUse();
            auto report = std::make_unique<CReportWnd>(kColours);
            kvzXMLFile file;
            if (!file.open(path.wstring(), false)) {
                state.SkipWithError("the file does not parse");
                break;
            }
            report->serialize(true, &screen, file);
            held = std::max(held, heapInUse() - before);
            const CReportPageWnd* page = report->GetPage(0);
            if (expectedControls == 0 ? page != nullptr : !page || page->GetControlCount() != expectedControls) {
                state.SkipWithError(page ? "the page does not hold every control" : "the page was not read");
                break;
            }
            if (save) {
                report->SetWorksheetPath(CString(saved.wstring()));
                if (!report->Save()) {
                    state.SkipWithError("the report was not saved");
                    break;
                }
            }
            report.reset();
        }
        state.counters["held_MB"] = held / (1024.0 * 1024.0);
        state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
        if (save && std::filesystem::exists(saved))
            state.counters["saved_to_read"] = static_cast<double>(std::filesystem::file_size(saved)) /
                                              static_cast<double>(std::filesystem::file_size(path));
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

void BM_CombosSharingAList(benchmark::State& state)
{
    const int combos = static_cast<int>(state.range(0));
    readAndClose(state, combosSharingAList(combos, 64), combos, true);
}
BENCHMARK(BM_CombosSharingAList)
    ->Name("N combos sharing a list of 64")
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);

void BM_CombosBeyondTheEntries(benchmark::State& state)
{
    readAndClose(state, combosSharingAList(1000, 1000), 0);
}
BENCHMARK(BM_CombosBeyondTheEntries)->Name("1000 combos sharing a list of 1000")->Unit(benchmark::kMillisecond);

void BM_CombosSharingALongItem(benchmark::State& state)
{
    const int combos = static_cast<int>(state.range(0));
    const auto length = static_cast<std::size_t>(state.range(1));
    // Past the characters a report's boxes may take the file is refused
    // before a box is made.
    const bool refused = static_cast<long long>(combos) * static_cast<long long>(length) >
                         ReportControlFile::kMaxEntryCharacters;
    readAndClose(state, combosSharingAList(combos, 1, length), refused ? 0 : combos, !refused);
}
BENCHMARK(BM_CombosSharingALongItem)
    ->Name("N combos sharing one item of L characters")
    ->Args({64, 1024})
    ->Args({256, 1024})
    ->Args({1024, 1024})
    ->Args({4096, 1024})
    ->Args({128, 16384})
    ->Args({512, 65536})
    ->Args({2048, 262144})
    ->Args({8192, 1048576})
    ->Unit(benchmark::kMillisecond);

void BM_EntityCaption(benchmark::State& state)
{
    const auto references = static_cast<std::size_t>(state.range(0));
    const auto length = static_cast<std::size_t>(state.range(1));
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("bench_entity_" + std::to_string(::getpid()) + ".rpt.xml");
    std::string caption;
    for (std::size_t i = 0; i < references; ++i)
        caption += "&e;";
    std::ofstream(path) << "<!DOCTYPE Report [<!ENTITY e \"" << std::string(length, 'x') << "\">]>"
                        << "<Report name=\"x\" type=\"report\" id=\"1\" appID=\"3\"><Header/><Page type=\"0\">"
                        << "<Control id=\"1\" type=\"1\"" << place(0) << " tag=\"[t]\" caption=\"" << caption
                        << "\"/></Page></Report>";
    for (auto _ : state) {
        kvzXMLFile file;
        if (file.open(path.wstring(), false)) {
            state.SkipWithError("the file was read");
            break;
        }
    }
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}
BENCHMARK(BM_EntityCaption)
    ->Name("caption of N references to an entity of L characters")
    ->Args({999, 65536})
    ->Args({999, 262144})
    ->Args({3996, 65536})
    ->Unit(benchmark::kMillisecond);

// The heart rate of an "[HR]" edit whose caption holds N "BPM".
void BM_HeartRateCaption(benchmark::State& state)
{
    ReportControlFile file;
    file.record.type = eReportEdit;
    file.record.tag = CString(L"[HR]");
    std::wstring caption = L"72";
    for (int i = 0; i < state.range(0); ++i)
        caption += L"BPM";
    file.caption = CString(caption);
    for (auto _ : state)
        if (file.HeartRate() != 72) {
            state.SkipWithError("the rate was not read");
            break;
        }
}
BENCHMARK(BM_HeartRateCaption)
    ->Name("heart rate of a caption of N BPM")
    ->Arg(15000)
    ->Arg(60000)
    ->Arg(240000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
