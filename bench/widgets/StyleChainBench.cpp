// Loading a button style file of a chain of N styles, each based on the one
// before, followed by N more elements based on the end of the chain: every
// other one takes the name of the chain's last style, the rest have no name.
// Only the chain loads; each of the others is left out with a log line.
// Then saving the chain of N styles, each against its base found by name.
// Reported in ms per load or save; the time should grow with the number of
// styles, not its square (four times the styles within five times the time).
#include "platform/ProfileStore.h"
#include "sysutil/kvzPath.h"
#include "widgets/StyleRepository.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string styleName(int i)
{
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'S');
    return name;
}

std::string chainWithDuplicates(int count)
{
    std::string body = "<Styles><style id=\"0\" name=\"S0\"><shape shape=\"5\" radius=\"4\"/></style>";
    for (int i = 1; i < count; ++i)
        body += "<style id=\"" + std::to_string(i) + "\" name=\"" + styleName(i) + "\" basename=\"" +
                styleName(i - 1) + "\"><icon location=\"" + std::to_string(i % 9) + "\"/></style>";
    const std::string last = styleName(count - 1);
    for (int i = 0; i < count; ++i)
        body += "<style id=\"" + std::to_string(count + i) + "\"" + (i % 2 == 0 ? " name=\"" + last + "\"" : "") +
                " basename=\"" + last + "\"><shape shape=\"6\"/></style>";
    return body + "</Styles>";
}

// A protocol suite in a temporary folder whose style file is the text.
class StyleSuite {
public:
    explicit StyleSuite(const std::string& styles)
        : m_folder(std::filesystem::temp_directory_path() / ("bench_styles_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_folder / "Touch");
        std::filesystem::create_directories(m_folder / "User");
        platform::ProfileStore::setFolder(m_folder);
        kvzPath::setPath(kvzPath::ActiveProtocol, (m_folder / "Touch").wstring() + L"/");
        kvzPath::setPath(kvzPath::UserProtocols, (m_folder / "User").wstring() + L"/");
        std::ofstream(m_folder / "Touch" / "ButtonStyles.xml") << styles;
    }
    StyleSuite(const StyleSuite&) = delete;
    StyleSuite& operator=(const StyleSuite&) = delete;
    ~StyleSuite()
    {
        StyleRepository::DestroyInstance();
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
};

void BM_StyleChainWithDuplicates(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const StyleSuite suite(chainWithDuplicates(count));
    for (auto _ : state) {
        StyleRepository::DestroyInstance();
        const StyleRepository& styles = StyleRepository::GetInstance();
        if (styles.GetAllStyles().size() != static_cast<std::size_t>(count)) {
            state.SkipWithError("the chain did not load alone");
            break;
        }
    }
}
BENCHMARK(BM_StyleChainWithDuplicates)
    ->Name("chain of N styles with N duplicates")
    ->Arg(300)
    ->Arg(1200)
    ->Arg(4800)
    ->Unit(benchmark::kMillisecond);

void BM_SaveStyleChain(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const StyleSuite suite(chainWithDuplicates(count));
    StyleRepository::DestroyInstance();
    StyleRepository& styles = StyleRepository::GetInstance();
    for (auto _ : state)
        if (!styles.Save()) {
            state.SkipWithError("the styles were not saved");
            break;
        }
}
BENCHMARK(BM_SaveStyleChain)
    ->Name("save of a chain of N styles")
    ->Arg(600)
    ->Arg(2400)
    ->Arg(9600)
    ->Unit(benchmark::kMillisecond);

} // namespace
