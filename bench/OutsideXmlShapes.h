// Outside XML files of the shapes whose cost the readers' pre-parse check
// must see, built at a scale: scale 1 is the size each shape is known by,
// scale 4 four times the file. Shared by the benchmarks of the libraries
// whose readers take outside XML; the results are reported beside the
// process's peak memory over one read.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <fcntl.h>
#include <cstdio>

#include "../tests/foundation/XmlEntityText.h"

namespace outsidexml {

using ::numbered;
using ::repeated;

// 40 nested elements each declaring the same 1,000 prefixes around 100,000
// empty elements (about 1 MB).
inline std::string namespacesInScope(std::size_t scale)
{
    const std::string declarations = numbered(" xmlns:n", "=\"u\"", 1000);
    std::string out;
    for (std::size_t level = 0; level < 40 * scale; ++level)
        out += "<d" + declarations + ">";
    out += repeated("<e/>", 100000 * scale);
    for (std::size_t level = 0; level < 40 * scale; ++level)
        out += "</d>";
    return out;
}

// A few declarations on the root around prefixed elements: the ordinary
// file with namespaces (about 1 MB).
inline std::string ordinaryNamespaces(std::size_t scale)
{
    return "<r xmlns=\"urn:a\" xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" xmlns:s=\"urn:s\">"
         + repeated("<p:e q:a=\"1\"><s:f/></p:e>", 40000 * scale) + "</r>";
}

// One entity holding 800,000 distinct elements, referenced once (7.9 MB).
inline std::string namesInAnEntity(std::size_t scale)
{
    return "<!DOCTYPE r [<!ENTITY e \"" + numbered("<e", "/>", 800000 * scale) + "\">]><r>&e;</r>";
}

// One start tag of 80,000 attributes inside an entity (789 KB).
inline std::string attributesInAnEntity(std::size_t scale)
{
    return "<!DOCTYPE r [<!ENTITY e \"<a" + numbered(" a", "=''", 80000 * scale) + "/>\">]><r>&e;</r>";
}

// 256 short attributes with empty defaults taken by 4,000 elements beside
// 4 MB of text.
inline std::string defaultsOfOwnElements(std::size_t scale)
{
    return "<!DOCTYPE r [<!ATTLIST e" + numbered(" a", " CDATA \"\"", 256) + ">]><r>"
         + repeated("<e/>", 4000 * scale) + std::string((std::size_t{4} << 20) * scale, 't') + "</r>";
}

// 200,000 processing instructions of distinct targets (2.5 MB).
inline std::string processingInstructions(std::size_t scale)
{
    return "<r>" + numbered("<?t", " x?>", 200000 * scale) + "</r>";
}

// 200,000 element declarations (4.5 MB).
inline std::string elementDeclarations(std::size_t scale)
{
    return "<!DOCTYPE r [" + numbered("<!ELEMENT e", " ANY>", 200000 * scale) + "]><r/>";
}

// 200,000 elements each holding a text of three characters, a different
// one each up to 681,472 of them (2.0 MB).
inline std::string shortTexts(std::size_t scale)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%()*+,-./:;=?@[]^_`{|}~";
    const std::size_t base = letters.size();
    std::string out = "<r>";
    for (std::size_t i = 0; i < 200000 * scale; ++i)
        out += std::string("<a>") + letters[i % base] + letters[i / base % base] + letters[i / base / base % base]
             + "</a>";
    return out + "</r>";
}

// 200,000 runs of white space between elements, each of twenty spaces and
// tabs in a pattern of its own, after a text that keeps them (5.2 MB).
inline std::string runsOfWhiteSpace(std::size_t scale)
{
    std::string out = "<r>x<a/>";
    for (std::size_t run = 0; run < 200000 * scale; ++run) {
        for (std::size_t bit = 0; bit < 20; ++bit)
            out += (run >> bit) & 1 ? '\t' : ' ';
        out += "<a/>";
    }
    return out + "</r>";
}

// 200,000 elements each declaring a namespace of its own (4.8 MB).
inline std::string namespaceNames(std::size_t scale)
{
    return "<r>" + numbered("<a xmlns:p=\"urn:", "\"/>", 200000 * scale) + "</r>";
}

struct Shape {
    const char* name;
    std::function<std::string(std::size_t)> make;
};

inline const Shape kShapes[] = {
    {"namespaces in scope", namespacesInScope},
    {"ordinary namespaces", ordinaryNamespaces},
    {"names in an entity", namesInAnEntity},
    {"attributes in an entity", attributesInAnEntity},
    {"defaults of own elements", defaultsOfOwnElements},
    {"processing instructions", processingInstructions},
    {"element declarations", elementDeclarations},
    {"short texts", shortTexts},
    {"runs of white space", runsOfWhiteSpace},
    {"names of namespaces", namespaceNames},
};

// A folder of this process's own under the temporary one, made if missing.
inline std::filesystem::path scratchFolder(const std::string& stem)
{
    const auto path = std::filesystem::temp_directory_path() / (stem + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The peak resident memory of the process since the last reset, in MB, and
// a reset of it.
inline double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

inline double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Standard output goes nowhere while it lives: the readers say why they
// refuse a file there.
class Quiet {
public:
    Quiet()
    {
        std::fflush(stdout);
        m_saved = dup(1);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        dup2(nowhere, 1);
        close(nowhere);
    }
    ~Quiet()
    {
        std::fflush(stdout);
        dup2(m_saved, 1);
        close(m_saved);
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    int m_saved = -1;
};

// What one read took: seconds, the peak memory above what the process held
// before it, and whether it read the file whole.
struct Cost {
    double seconds = 0;
    double megabytes = 0;
    bool read = false;
};

inline Cost measured(const std::function<bool()>& read)
{
    resetPeak();
    const double before = residentMegabytes();
    const auto start = std::chrono::steady_clock::now();
    Cost cost;
    cost.read = read();
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.megabytes = peakMegabytes() - before;
    return cost;
}

// One read's cost as a benchmark's iteration time and counters.
template <typename State>
void record(State& state, const Cost& cost)
{
    state.SetIterationTime(cost.seconds);
    state.counters["ms"] = cost.seconds * 1e3;
    state.counters["MB"] = cost.megabytes;
    state.counters["read"] = cost.read ? 1 : 0;
}

} // namespace outsidexml
