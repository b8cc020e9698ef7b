// An outside program over the imaging SDK's plain functions alone: starts the
// SDK on the shipped configuration and the default simulated board, selects
// a probe, and for each mode asked for saves a number of its pictures as PNG
// files and checks what they show against the phantom's known targets and
// motion.
#include "lumbo-image/checks/ModeChecks.h"
#include "lumbo-image/checks/CystCheck.h"
#include "lumbo-image/checks/PointCheck.h"
#include "lumbo-image/session/ModeRun.h"
#include "lumbo-image/session/Modes.h"
#include "lumbo-image/output/Pictures.h"
#include "lumbo-image/session/SdkLog.h"
#include "lumbo-image/output/RunFolder.h"
#include "lumbo-image/session/SdkStart.h"
#include "lumbo-image/phantom/SoundScale.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedBoard.h"
#include "simulators/PciSimulatedBoardFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace {

using lumbo_image::ImagingMode;

using lumbo_image::copySettings;
using lumbo_image::kEmptyConnector;
using lumbo_image::kLeastDepth;
using lumbo_image::kMostDepth;

// What the command line asks for, filled by parse(); the initial values are what a run without
// flags uses. Modes are held by pointer and compared by address.
struct Options {
    int probe = 1;
    std::vector<const ImagingMode*> modes;
    int frames = 10;
    int depth = 0; // 0: the configuration's own
    bool list = false;
    bool every = false;
    bool verbose = false;
    // The user's own folder. The SDK is started on a copy of it, so this path serves for copying
    // and for messages.
    std::string settings = LUMBO_DEFAULTS_FOLDER;
    // Empty until --output names a folder; makeOutput() then makes a new one under the temporary
    // folder.
    std::string output;
    std::string checkBoard; // a board file the checks take in place of the imaged one
};

// The names on one line, parted by commas, for a refusal that should stay a single line;
// printModes() gives the long form.
std::string modeList()
{
    std::string list;
    for (const ImagingMode& mode : lumbo_image::kModes)
        list += (list.empty() ? "" : ", ") + std::string(mode.name);
    return list;
}

void printModes(std::FILE* out)
{
    std::fprintf(out, "Modes:\n");
    for (const ImagingMode& mode : lumbo_image::kModes)
        std::fprintf(out, "  %-9s %s%s\n", mode.name, mode.title, mode.byDefault ? "" : " (only when named)");
}

// The limits in the text are the checks' own constants, so the help follows them when they change.
// Arguments are matched to the text by order alone, the whole-number ones to %d and the decibels
// to %.0f: a limit added in the text needs its argument at the same place in the list, and a
// literal per cent sign must be doubled.
void usage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: lumbo-image [--probe CODE] [--mode NAME] [--frames N] [--depth MM]\n"
                 "                   [--output FOLDER] [--settings FOLDER] [--every] [--verbose]\n"
                 "                   [--check-board FILE] [--list]\n"
                 "Starts the imaging SDK on the simulated board with the probe (1, the linear\n"
                 "probe), images in the mode named, or in every mode in turn, saves N pictures\n"
                 "(10) of each as PNG files into a folder per mode under FOLDER (a new temporary\n"
                 "folder by default), and checks what they show against the phantom; a failed\n"
                 "check makes the exit status 1. --depth images down to MM millimetres, a whole\n"
                 "number of %d to %d (the configuration's own depth by default). A folder\n"
                 "that already holds pictures is refused.\n"
                 "--every saves every frame acquired, in order, none\n"
                 "dropped: the mode images until the cine holds the N frames (after those its\n"
                 "first picture needs: a strip's whole sweep, a compound's other angles),\n"
                 "then freezes, and each cine frame is processed anew into a picture; without\n"
                 "it, the newest image is saved whenever the saver has room, and the images\n"
                 "not saved are counted. Every M and PW picture holds a whole sweep.\n"
                 "--list shows the probes plugged and the modes. The SDK's errors are shown on\n"
                 "the error stream; --verbose shows every line of its log there.\n"
                 "Every flag also takes its value as --flag=VALUE, and once: a flag given twice\n"
                 "is refused (--mode apart, which names one mode more each time).\n"
                 "--check-board aims and checks the modes as if the board were the one FILE\n"
                 "describes (a board or phantom file, read as KVZ_SIMULATED_BOARD's), while the\n"
                 "board imaged stays the environment's: pictures that differ from what the\n"
                 "checks are told, made wrong on purpose to see the checks fail them.\n"
                 "--settings names the configuration (config/, presets/, map/, firmware/); the\n"
                 "shipped one by default. It is copied first, never changed. Ctrl-C stops,\n"
                 "keeping the pictures already saved. Mode names may be given in any case.\n"
                 "Environment: KVZ_SIMULATED_BOARD names a simulated board file (the built-in\n"
                 "board by default); the SDK keeps its profile (unless KESTRAVA_PROFILE_DIR\n"
                 "names one to use) and the sound system's client its runtime files (unless\n"
                 "the session's runtime folder holds a running sound server) in a private\n"
                 "folder of the run, removed at its end.\n"
                 "Each mode's line, one a mode, begins with its name, then the pictures saved of\n"
                 "the images shown, their rate and the frames dropped, then what each check\n"
                 "found, \"FAILED\" after a check that failed. The mode's folder holds them in\n"
                 "checks.txt too, with how each was reached and what became of the images not\n"
                 "saved.\n"
                 "Points: in place within 0.25 mm of where the board puts them, and further by\n"
                 "the array's ends (where the end cuts their lines' apertures), where another\n"
                 "point lies so near that the two spots do not part 6 dB down (its echo adds to\n"
                 "theirs), and by the speckle's pull: three quarters of the beam's width times\n"
                 "the brightest hundredth of the speckle about a point against its top, in\n"
                 "amplitude (where the forecast holds the top, no more than a top 5 dB under its\n"
                 "forecast over the speckle gives). A point under %.0f dB over that speckle (or\n"
                 "black) is too faint to place, under %.0f dB too faint for a width; one within\n"
                 "12 mm of a point %.0f dB brighter on the board whose top stands under %.0f dB\n"
                 "over the brightest of that one's skirt beside it (one to 1.5 beam widths from\n"
                 "it on the way there, clear of the spots), or under %.0f dB below the way's\n"
                 "brightest, or whose search the skirt outshines, shows no top of its own: \"on a\n"
                 "brighter neighbour\", neither placed nor failed, in B and compound alike; one\n"
                 "that stands clear is held, that skirt pulling it as speckle does, and gives a\n"
                 "width only 12 dB over it. A point in a cyst is searched for, and its speckle\n"
                 "taken, in the cyst a beam's width inside its wall, where that leaves 0.25 mm\n"
                 "about it; in a smaller one, one not placed is \"not told from\" the wall. The\n"
                 "workings say so, and why a point shows no top. Points are searched for where\n"
                 "the board's speed of sound draws them and held to where the board puts them.\n"
                 "Widths are taken 6 dB down along the spot's crest across the beam, no further\n"
                 "than half way to a neighbour beside it, at most 1.5 times what the array and\n"
                 "focus allow there and two pixels; a top within %d grey of white is clipped and\n"
                 "shows none.\n"
                 "Compound: each point at most 0.3 mm from where B draws it, and further by\n"
                 "B's own allowances (the speckle's pull in either picture, neighbours whose\n"
                 "spots do not part) and, for a top clipped white (in B, or B's top past\n"
                 "what compound's range draws the converter's full scale at), as far as the\n"
                 "frames reaching it lean where the array's end cuts their lines (B's line's\n"
                 "and the most leaning other frame's share cut times the beam's width); at\n"
                 "most 0.3 mm further from the board's place than B may draw it, at most\n"
                 "3 dB fainter and as much more as\n"
                 "the speckle about it may add to its top in B and take from it in compound\n"
                 "(the speckle's brightest hundredth against B's top, in amplitude), and its\n"
                 "speckle, where all its frames overlap, evener than B's; a point too faint\n"
                 "for B to place is not held.\n"
                 "Cysts (B): each cyst of a radius of the beam's width or more\n"
                 "is drawn where the board puts it, its middle (half a beam's width inside\n"
                 "its wall, clear of the arc a point in it lights) darker than the median\n"
                 "of the speckle about it by %.0f dB in each quarter's brightest quarter;\n"
                 "a smaller cyst is not checked. A spot drawn %.0f dB under the speckle about\n"
                 "it where the board lays its scatterers densely is a cyst the board lacks.\n",
                 kLeastDepth, kMostDepth, lumbo_image::kPlaceShowsDb, lumbo_image::kWidthShowsDb,
                 lumbo_image::kBrighterNeighbourDb, lumbo_image::kStandsClearDb, lumbo_image::kSkirtDb,
                 lumbo_image::kClippedGreys, lumbo_image::kCystDarkerDb, lumbo_image::kPlainSpotDarkerDb);
    printModes(out);
}

// Takes a whole decimal number from `least` to 100000 and leaves `value` untouched when it
// refuses.
bool number(const char* text, int& value, int least)
{
    char* end = nullptr;
    // A number too large for a long comes back as the largest long, which the upper limit refuses,
    // so errno needs no look.
    const long parsed = std::strtol(text, &end, 10);
    // An empty text is refused by its first character, and \"12x\" because `end` stops at the x
    // instead of the text's end.
    if (!*text || *end || parsed < least || parsed > 100000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// The value of a flag that takes one: after '=' in the same word, else the
// next word. False when it has none.
bool flagValue(int argc, char** argv, int& i, const std::string& word, std::string& flag, std::string& value)
{
    // Only the first '=' parts flag and value, so --output=a=b gives \"a=b\". Without one, find()
    // returns npos and the flag is the whole word. `flag` is set even when the value is missing,
    // so that the caller can name it.
    const auto equals = word.find('=');
    flag = word.substr(0, equals);
    if (equals != std::string::npos) {
        // May be empty, as in \"--output=\". That counts as given here, and parse() refuses the
        // empty text as a bad value.
        value = word.substr(equals + 1);
        return true;
    }
    // A flag where the value should be: the value is missing.
    if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0)
        return false;
    // Moves the caller's index on, so that its loop does not read the value as a flag. A value
    // that itself begins with \"--\" can be given only after '='.
    value = argv[++i];
    return true;
}

// 0 to go on, else the exit status (-1: help shown, exit 0).
int parse(int argc, char** argv, Options& options)
{
    std::map<std::string, std::string> seen; // each flag that takes one value, and its value
    // Words are taken from left to right and the first one refused ends the run: --help shows the
    // help only if nothing before it was refused.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            usage(stdout);
            return -1;
        }
        // Only the bare word matches here; \"--list=x\" falls through to the refusal of a value
        // further down.
        if (word == "--list" || word == "--every" || word == "--verbose") {
            (word == "--list" ? options.list : word == "--every" ? options.every : options.verbose) = true;
            continue;
        }
        std::string flag;
        std::string text;
        const bool given = flagValue(argc, argv, i, word, flag, text);
        // A flag added to this list needs its own branch in the choice at the loop's end too,
        // where whatever is not named is read as --frames.
        const bool takesValue = flag == "--probe" || flag == "--mode" || flag == "--frames" || flag == "--depth" ||
                                flag == "--output" || flag == "--settings" || flag == "--check-board";
        // A bare switch was dealt with above, so one that arrives here was written with '='.
        if (flag == "--help" || flag == "--list" || flag == "--every" || flag == "--verbose") {
            std::fprintf(stderr, "lumbo-image: %s takes no value, not '%s'\n", flag.c_str(), text.c_str());
            return 2;
        }
        // One line, not the whole help, which would push the refusal out of sight.
        if (!takesValue || !given) {
            // An unknown flag ends here whether or not a value followed it; takesValue alone picks
            // between the two messages.
            std::fprintf(stderr, "lumbo-image: %s %s; lumbo-image --help lists the options\n",
                         takesValue ? "missing value for" : "unknown option", flag.c_str());
            return 2;
        }
        const char* value = text.c_str();
        // A second value would win in silence over the first.
        if (flag != "--mode" && !seen.emplace(flag, text).second) {
            // emplace() does not replace an entry that exists, so seen[flag] still holds the first
            // value and the message can show both.
            std::fprintf(stderr, "lumbo-image: %s is given twice ('%s', then '%s'); it takes one value\n",
                         flag.c_str(), seen[flag].c_str(), value);
            return 2;
        }
        if (flag == "--mode") {
            const ImagingMode* mode = lumbo_image::findMode(value);
            if (!mode) {
                std::fprintf(stderr, "lumbo-image: no mode '%s'; the modes are %s\n", value, modeList().c_str());
                return 2;
            }
            // The mode's name is its picture folder's name as well, so a second round would write
            // into the folder of the first.
            if (std::find(options.modes.begin(), options.modes.end(), mode) != options.modes.end()) {
                std::fprintf(stderr, "lumbo-image: the mode %s is named twice; each mode images once a run\n",
                             mode->name);
                return 2;
            }
            options.modes.push_back(mode);
            continue;
        }
        // Handled apart from the other numbers so that the refusal can state the range. A depth of
        // 0 in the options keeps its meaning of none asked for.
        if (flag == "--depth") {
            if (!number(value, options.depth, 0) || options.depth < kLeastDepth || options.depth > kMostDepth) {
                std::fprintf(stderr, "lumbo-image: --depth takes whole millimetres, %d to %d, not '%s'\n",
                             kLeastDepth, kMostDepth, value);
                return 2;
            }
            continue;
        }
        // Each text branch stores the value and then, after the comma, tests that it is not empty.
        // The probe's code may be 0, while at least one frame must be asked for.
        const bool ok = flag == "--settings"      ? (options.settings = text, !text.empty())
                        : flag == "--check-board" ? (options.checkBoard = text, !text.empty())
                        : flag == "--output"      ? (options.output = text, !options.output.empty())
                        : flag == "--probe"       ? number(value, options.probe, 0)
                                                  : number(value, options.frames, 1);
        if (!ok) {
            std::fprintf(stderr, "lumbo-image: bad value '%s' for %s\n", value, flag.c_str());
            return 2;
        }
    }
    // No mode named: those marked byDefault are imaged, in the table's order. The others run only
    // when named.
    if (options.modes.empty())
        for (const ImagingMode& mode : lumbo_image::kModes)
            if (mode.byDefault)
                options.modes.push_back(&mode);
    return 0;
}

// The probes plugged, by connector, and the modes.
void listProbesAndModes()
{
    std::printf("Probes:\n");
    for (int connector = 0; connector < 3; ++connector) {
        const int code = lumboGetProbeID(connector);
        char name[128] = {};
        // A negative answer and the code for an empty connector are both shown as empty; neither
        // is looked up by name.
        if (code < 0 || code == kEmptyConnector) {
            std::printf("  connector %d: empty\n", connector);
            continue;
        }
        // A code without a name is still listed, since the code is what --probe takes.
        if (!lumboGetProbeName(name, sizeof name, code))
            std::snprintf(name, sizeof name, "not in probes.xml");
        std::printf("  connector %d: probe %d, %s\n", connector, code, name);
    }
    printModes(stdout);
}

// Starts the SDK and selects the probe on the connector that holds it.
bool start(const Options& options, const std::string& root)
{
    // A listing passes -1 in place of the probe's code, a value --probe cannot give because
    // number() refuses anything below 0. With --every the cine's size is worked out from the
    // frames asked for, as it has to hold them all.
    return lumbo_image::startSdk(root, options.settings, options.list ? -1 : options.probe, options.depth,
                                 options.every ? lumbo_image::cineBytesFor(options.frames) : lumbo_image::kCineBytes);
}

// Declared ahead because image() uses it before its definition.
std::filesystem::path earlierPicture(const std::filesystem::path& folder);

// The line of each mode named, an interrupt having stopped the run before
// any of them began.
int noneBegun(const Options& options)
{
    // Each mode gets its line even though none ran, so the output has one line a mode here as
    // well.
    for (const ImagingMode* mode : options.modes)
        lumbo_image::notBegun(*mode);
    return lumbo_image::kInterrupted;
}

// Starts the SDK on the copied configuration in `root`, then lists or images. Returns 0 when all
// went well, kInterrupted after an interrupt, and otherwise 1 or the highest status a mode gave.
// It leaves the SDK running on every path: main() shuts it down. Messages name options.settings,
// the folder the user knows, not the copy.
int image(const Options& options, const std::string& root, const std::filesystem::path& output,
          const lumbo_image::SdkLog& log, const std::optional<simulators::PciSimulatedPhantom>& checkBoard)
{
    const auto begun = std::chrono::steady_clock::now();
    // Interrupted before the SDK started (while the program loaded, even),
    // each mode named says it was not begun.
    if (lumbo_image::interrupted() && !options.list)
        return noneBegun(options);
    // A start that failed because the user interrupted it is reported as an interrupt, not as an
    // error.
    if (!start(options, root))
        return lumbo_image::interrupted() && !options.list ? noneBegun(options) : 1;
    // What the SDK changed of the configuration while it started would be
    // imaged in silence as if the user had written it.
    if (!options.list && log.errors() > 0) {
        std::fprintf(stderr,
                     "lumbo-image: the configuration %s is not imaged: the SDK did not take it as written (it says "
                     "above what and why)\n",
                     options.settings.c_str());
        return 1;
    }
    // Comes after the start because the connectors are read through the SDK, and after the check
    // of the log, which does not hold a listing back.
    if (options.list) {
        listProbesAndModes();
        return 0;
    }
    std::printf("started in %.1f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
    std::fflush(stdout);
    // The depth is read back from the SDK, since options.depth is 0 when none was asked for.
    const lumbo_image::PictureLabel label{options.probe, lumboGetParam("b-depth"), {}};
    // The checks hold the pictures to the phantom of the board imaged: the
    // one its file describes, else the built-in one; or to the one they are
    // told instead.
    std::optional<simulators::PciSimulatedPhantom> phantom = checkBoard;
    // The board of --check-board comes first; the imaged board's phantom is taken only where none
    // was given.
    if (const auto board = KvzDriverFactory::defaultBoard(); board && !phantom)
        phantom = board->phantom();
    // Keeps a pointer into the local `phantom`, which therefore must not be reassigned while modes
    // run; it is null when there is no phantom. The last value says whether the depth was asked
    // for.
    const lumbo_image::RunTargets run{phantom ? &*phantom : nullptr, lumboGetParam("b-depth"), options.depth != 0};
    // A board of another speed of sound is drawn to another depth scale,
    // which every check then shows.
    if (phantom && lumbo_image::SoundScale::of(*phantom).differs())
        std::printf("%s\n", lumbo_image::SoundScale::of(*phantom).said().c_str());
    // Keeps the worst result so far: modes that give 0, 1 and 0 leave 1, so a later pass does not
    // hide an earlier failure.
    int status = 0;
    for (const ImagingMode* mode : options.modes) {
        // Every mode named has its line, those after an interrupt too.
        if (lumbo_image::interrupted()) {
            status = lumbo_image::notBegun(*mode);
            continue;
        }
        // Each mode has its own folder, named after it; removeEmptyFolders() finds the folders by
        // the same names.
        const int modeStatus = lumbo_image::runMode(*mode, run, output / mode->name, options.frames, label, options.every);
        // Pictures that could not be saved end the whole run: the modes still to come are not
        // tried and get no line.
        if (modeStatus == lumbo_image::kNotSaved)
            return 1;
        // Stopped while the mode was still being set up, or while it was checked.
        status = modeStatus == lumbo_image::kInterrupted || lumbo_image::interrupted() ? lumbo_image::kInterrupted
                                                                                        : std::max(status, modeStatus);
    }
    // main() writes its own closing line for an interrupt, so the one below is left out.
    if (status == lumbo_image::kInterrupted)
        return status;
    if (!earlierPicture(output).empty())
        std::printf("pictures in %s\n", output.c_str());
    return status;
}

// A picture of an earlier run anywhere in the folder, or an empty path.
std::filesystem::path earlierPicture(const std::filesystem::path& folder)
{
    // A folder that is missing or cannot be read sets `error` and counts as holding no picture.
    // increment() reports into the same variable where ++ would throw.
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The case matters: \"frame-1.png\" counts, \"Frame-1.png\" and \"frame-1.PNG\" do not.
        // Because makeOutput() refuses a named folder that already holds such a picture, one found
        // later in the run is taken as the run's own.
        if (name.rfind("frame-", 0) == 0 && it->path().extension() == ".png")
            return it->path();
    }
    return {};
}

// The phantom of a simulated board's file, read as the SDK reads the one
// KVZ_SIMULATED_BOARD names: a file it would refuse is refused before
// anything is made or started, its refusal the run's only line.
std::optional<simulators::PciSimulatedPhantom> boardPhantom(const std::string& file)
{
    // Starts from the default configuration, which load() then fills from the file.
    simulators::PciSimulatedBoardFile described{simulators::PciSimulatedBoardConfig{}};
    std::string error;
    if (described.load(file, error))
        return described.phantom();
    std::fprintf(stderr, "lumbo-image: %s\n", error.c_str());
    return std::nullopt;
}

bool boardFileReadable()
{
    // Unset and empty both mean the built-in board and pass. Otherwise the phantom is read only to
    // see whether it can be, and then dropped; image() gets the board's phantom through the
    // driver's factory.
    const char* file = std::getenv("KVZ_SIMULATED_BOARD");
    return !file || !*file || boardPhantom(file);
}

// The folder the images go into: the one asked for, else a new one under
// the temporary folder. `made`: this run made it.
bool makeOutput(const Options& options, std::filesystem::path& output, bool& made)
{
    std::error_code error;
    made = false;
    if (!options.output.empty()) {
        output = options.output;
        // Looked for before anything is created, so a refused folder is left as it was.
        if (const std::filesystem::path earlier = earlierPicture(output); !earlier.empty()) {
            std::fprintf(stderr,
                         "lumbo-image: %s already holds pictures of an earlier run (%s); name another folder\n",
                         output.c_str(), earlier.c_str());
            return false;
        }
        // Must be asked before the folder is created, after which it always exists.
        // removeEmptyFolders() relies on the answer to leave alone a folder the user already had.
        made = !std::filesystem::exists(output, error);
        std::filesystem::create_directories(output, error);
        // The error code is tested and not the return value, which is false for a folder that
        // already existed too.
        if (error) {
            std::fprintf(stderr, "lumbo-image: cannot make the image folder %s: %s\n", output.c_str(),
                         error.message().c_str());
            return false;
        }
        return true;
    }
    std::string pattern = (std::filesystem::temp_directory_path(error) / "lumbo-image-XXXXXX").string();
    // mkdtemp() writes the name it chose over the X's in place, so the pattern is a writable
    // string and becomes the path only afterwards.
    if (error || !::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "lumbo-image: cannot make an image folder under the temporary folder: %s\n",
                     std::strerror(errno));
        return false;
    }
    output = pattern;
    made = true;
    return true;
}

// After a run that saved nothing: the mode folders left empty go, and the
// image folder too when this run made it and nothing else is in it.
void removeEmptyFolders(const std::filesystem::path& output, bool made)
{
    // The mode folders go first, since the image folder can only be empty once they are gone.
    // is_empty() gives false and sets `error` for a folder that does not exist, so modes that
    // never made one are passed over.
    std::error_code error;
    for (const ImagingMode& mode : lumbo_image::kModes)
        if (std::filesystem::is_empty(output / mode.name, error) && !error)
            std::filesystem::remove(output / mode.name, error);
    if (made && std::filesystem::is_empty(output, error) && !error)
        std::filesystem::remove(output, error);
}

} // namespace

// Refuses what it can before making anything: first the command line, then both board files, then
// the image folder. Only then come the run's private folder, the log, the copied configuration and
// the SDK, which are closed again before the empty folders are cleared and the exit status chosen.
// A refused command line gives 2, other failures and failed checks 1, and an interrupt its own
// status.
int main(int argc, char** argv)
{
    Options options;
    // parse() gives -1 once the help was shown, which is a success to the shell.
    if (const int status = parse(argc, argv, options))
        return status < 0 ? 0 : status;

    // Caught from the first line on, which a user may answer at once.
    lumbo_image::catchInterrupt();
    if (!boardFileReadable())
        return 1;
    std::optional<simulators::PciSimulatedPhantom> checkBoard;
    // The assignment inside the condition keeps the phantom for image(); an empty result means
    // boardPhantom() has already said why.
    if (!options.checkBoard.empty() && !(checkBoard = boardPhantom(options.checkBoard)))
        return 1;
    std::filesystem::path output;
    bool made = false;
    // A listing saves no pictures, so it needs no folder and `output` stays empty.
    if (!options.list) {
        if (!makeOutput(options, output, made))
            return 1;
        std::printf("pictures go to %s\n", output.c_str());
        std::fflush(stdout);
    }
    // Stands for failure until image() says otherwise, which covers a private folder that could
    // not be made and a configuration that could not be copied.
    int status = 1;
    {
        // Declared first in this block so that it is destroyed last, after the SDK is shut down
        // and the log is gone, both of which may still use what lies in it.
        lumbo_image::RunFolder folder;
        std::string why;
        if (!folder.make(why)) {
            std::fprintf(stderr, "lumbo-image: cannot make a folder of the run's own under the temporary folder: %s\n",
                         why.c_str());
        } else {
            folder.keepInside();
            // Made before image() starts the SDK, because image() asks it for the errors logged
            // during the start. It also outlives lumboShutdown() below.
            const lumbo_image::SdkLog log(options.verbose, folder.settings().string(), options.settings);
            if (copySettings(options.settings, folder.settings()))
                status = image(options, folder.settings().string(), output, log, checkBoard);
            // Reached on every path through this branch, also when the copy failed and image() was
            // not called.
            lumboShutdown();
        }
    }
    // Must come before the clearing below: with `output` empty, the mode folders would be looked
    // for in the current directory.
    if (options.list)
        return status;
    // Failed checks come here too, but folders that hold pictures are not empty and stay.
    if (status != 0)
        removeEmptyFolders(output, made);
    if (status != lumbo_image::kInterrupted)
        return status;
    // The image folder may just have been removed; earlierPicture() then returns an empty path,
    // which is the right answer here.
    if (earlierPicture(output).empty())
        std::fprintf(stderr, "lumbo-image: interrupted before a picture was saved\n");
    else
        std::fprintf(stderr, "lumbo-image: interrupted; the pictures saved so far are in %s\n", output.c_str());
    // kInterrupted only passes the news from image() to here; the shell gets the status this call
    // gives.
    return lumbo_image::interruptedStatus();
}
