// The imaging program run as a user runs it, in a process of its own: what
// it refuses, what it says, and what it leaves behind.
#include "TestData.h"
#include "platform/ScratchFolder.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

using Environment = std::vector<std::pair<std::string, std::filesystem::path>>;

// lumbo-image with the arguments, under `prefix` (a program that starts it)
// when given; `board`: the simulated board's file, none when empty; `set`:
// variables given these folders.
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& board = "",
                      const std::filesystem::path& temporary = "", const std::vector<std::string>& prefix = {},
                      const Environment& set = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("KVZ_SIMULATED_BOARD");
    environment.remove("KESTRAVA_PROFILE_DIR");
    if (!board.empty())
        environment.insert("KVZ_SIMULATED_BOARD", QString::fromStdString(board));
    if (!temporary.empty())
        environment.insert("TMPDIR", QString::fromStdString(temporary.string()));
    for (const auto& [name, folder] : set)
        environment.insert(QString::fromStdString(name), QString::fromStdString(folder.string()));
    process.setProcessEnvironment(environment);
    QStringList list;
    for (const std::string& word : prefix)
        list << QString::fromStdString(word);
    list << LUMBO_IMAGE_PROGRAM;
    for (const std::string& word : arguments)
        list << QString::fromStdString(word);
    const QString program = list.takeFirst();
    process.start(program, list);
    ProgramRun run;
    if (!process.waitForFinished(300000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

std::vector<std::string> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        names.push_back(std::filesystem::relative(it->path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// The mean grey of each 10 mm band of depth of a B picture `depth` mm deep,
// down the strip from 1.5 to 3.5 mm right of its centre line: clear of the
// phantom's points on the axis, its row at 30 mm, its cysts and its wall.
// Depth 0 is the first row drawn on the centre line.
std::vector<double> speckleBands(const QImage& image, int depth)
{
    std::vector<double> bands;
    const double perMm = image.dotsPerMeterY() / 1000.0;
    const int centre = image.width() / 2;
    int top = 0;
    while (top < image.height() && qGray(image.pixel(centre, top)) == 0)
        ++top;
    const int from = centre + static_cast<int>(1.5 * perMm);
    const int to = centre + static_cast<int>(3.5 * perMm);
    for (int band = 0; band < depth / 10; ++band) {
        const int first = top + static_cast<int>(band * 10 * perMm);
        const int last = std::min(top + static_cast<int>((band + 1) * 10 * perMm), image.height());
        double sum = 0;
        int count = 0;
        for (int y = first; y < last; ++y)
            for (int x = from; x <= to; ++x, ++count)
                sum += qGray(image.pixel(x, y));
        if (count == 0)
            break;
        bands.push_back(sum / count);
    }
    return bands;
}

TEST(LumboImageCommandTest, BadFlagsAreRefusedBeforeAnythingStarts)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* said;
    };
    const Case cases[] = {
        {{"--depth", "10"}, "--depth takes whole millimetres, 20 to 120, not '10'"},
        {{"--depth=121"}, "--depth takes whole millimetres, 20 to 120, not '121'"},
        {{"--depth=deep"}, "--depth takes whole millimetres, 20 to 120"},
        // Within the range, yet no whole number.
        {{"--depth=45.5"}, "--depth takes whole millimetres, 20 to 120, not '45.5'"},
        {{"--frames=0"}, "bad value '0' for --frames"},
        {{"--mode=x"}, "no mode 'x'"},
        {{"--colour=1"}, "unknown option --colour; lumbo-image --help lists the options"},
        {{"b"}, "unknown option b; lumbo-image --help lists the options"},
        {{"--output"}, "missing value for --output; lumbo-image --help lists the options"},
        {{"--output", "--every"}, "missing value for --output; lumbo-image --help lists the options"},
        {{"--mode=b", "--mode", "B"}, "the mode b is named twice"},
        // A second value would otherwise win over the first in silence.
        {{"--output=a", "--output", "b"}, "--output is given twice ('a', then 'b'); it takes one value"},
        {{"--probe=1", "--probe=1"}, "--probe is given twice ('1', then '1'); it takes one value"},
        {{"--check-board"}, "missing value for --check-board"},
        {{"--help=x"}, "--help takes no value, not 'x'"},
        {{"--every=yes"}, "--every takes no value, not 'yes'"},
    };
    ScratchFolder scratch;
    for (const Case& c : cases) {
        const ProgramRun run = runProgram(c.arguments, "", scratch.path());
        EXPECT_EQ(run.status, 2) << c.said;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // No line of the SDK's before the refusal but the refusal's own.
        const std::string before = run.err.substr(0, run.err.find(c.said));
        EXPECT_LE(std::count(before.begin(), before.end(), '\n'), c.said[0] == '"' ? 0 : 1) << run.err;
        // The refusal alone, not the help after it.
        EXPECT_EQ(run.err.substr(run.err.find(c.said)).find('\n'), run.err.size() - run.err.find(c.said) - 1)
            << run.err;
        EXPECT_TRUE(filesIn(scratch.path()).empty()) << c.said;
    }
    const ProgramRun help = runProgram({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--every saves every frame acquired, in order, none\ndropped"), std::string::npos)
        << help.out;
}

// A board file that cannot be used stops the start-up, naming it; the image
// folder the run made is gone again, and so is the settings' copy.
TEST(LumboImageCommandTest, UnusableBoardStopsTheStartUpAndLeavesNothing)
{
    ScratchFolder scratch;
    const std::filesystem::path temporary = scratch.path() / "tmp";
    std::filesystem::create_directory(temporary);
    const std::string bad = scratch.store("bad.txt", "generation 3\npoint 0 nan 1\n").string();
    const std::string other = scratch.store("gen1.txt", "generation 1\n").string();
    const std::filesystem::path output = scratch.path() / "out";

    ProgramRun run = runProgram({"--output=" + output.string()}, bad, temporary);
    EXPECT_EQ(run.status, 1);
    // The refusal is the run's one line: nothing made or started before it.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "lumbo-image: Board file " + bad +
                           " line 2: \"point\" takes 3 valid numbers, the point in the medium below a probe's "
                           "face: \"point 0 nan 1\"\n");
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_TRUE(filesIn(temporary).empty());

    run = runProgram({"--output", output.string()}, other, temporary);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Board file " + other + ": a board of generation 1 is not supported"), std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(output));

    // The board the checks are told of is refused as the imaged one is.
    run = runProgram({"--check-board", bad, "--output", output.string()}, "", temporary);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("lumbo-image: Board file " + bad + " line 2: "), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_TRUE(filesIn(temporary).empty());
}

// Told of a board other than the one imaged, the checks hold the picture
// to that one: a point it puts 2 mm from the imaged one's fails.
TEST(LumboImageCommandTest, ChecksHoldThePictureToTheBoardTheyAreToldOf)
{
    ScratchFolder scratch;
    const std::string imaged = scratch.store("imaged.board", "speckle 1 2 300\npoint 0 30000 6000\n").string();
    const std::string told = scratch.store("told.board", "speckle 1 2 300\npoint 2000 30000 6000\n").string();
    ProgramRun run = runProgram({"--mode=b", "--frames=1", "--output", (scratch.path() / "same").string(),
                                 "--check-board", imaged},
                                imaged);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("points: 1 of 1 in place"), std::string::npos) << run.out;
    run = runProgram({"--mode=b", "--frames=1", "--output", (scratch.path() / "moved").string(), "--check-board",
                      told},
                     imaged);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("at 2.0, 30.0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("FAILED"), std::string::npos) << run.out;
}

// The SDK drives the board with the driver of the board's own generation,
// whatever generation its caller was built for: a board of the fourth
// generation images as the third does; one of the second, which would image
// black, is refused by name as the first is.
TEST(LumboImageCommandTest, TheBoardsOwnGenerationImagesOrIsRefusedByName)
{
    ScratchFolder scratch;
    for (const int generation : {2, 4}) {
        const std::string name = "gen" + std::to_string(generation);
        const std::string board =
            scratch.store(name + ".txt", "generation " + std::to_string(generation) + "\n").string();
        const ProgramRun run =
            runProgram({"--mode=b", "--frames=1", "--output=" + (scratch.path() / name).string()}, board);
        if (generation == 2) {
            EXPECT_EQ(run.status, 1) << run.out << run.err;
            EXPECT_NE(run.err.find("Board file " + board + ": a board of generation 2 is not supported"),
                      std::string::npos)
                << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 0) << name << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find("points: "), std::string::npos) << name << "\n" << run.out;
        // One saved; how many came meanwhile depends on the machine's load.
        EXPECT_TRUE(std::regex_search(run.out, std::regex(": 1 of [0-9]+ images? saved,"))) << run.out;
        EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << name << "\n" << run.out;
    }
}

TEST(LumboImageCommandTest, FoldersThatWouldMixOrLoopAreRefused)
{
    ScratchFolder scratch;
    const std::filesystem::path temporary = scratch.path() / "tmp";
    std::filesystem::create_directory(temporary);
    const std::filesystem::path earlier = scratch.store("out/b/frame-0001.png", "earlier run");

    ProgramRun run = runProgram({"--output", (scratch.path() / "out").string()}, "", temporary);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("already holds pictures of an earlier run (" + earlier.string() + ")"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFileBytes(earlier), "earlier run");

    // The settings' copy would land inside the folder copied.
    run = runProgram({"--settings", scratch.path().string(), "--output", (scratch.path() / "new").string()}, "",
                     temporary);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("it holds the copy's place"), std::string::npos) << run.err;
    EXPECT_TRUE(filesIn(temporary).empty());
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "new"));

    run = runProgram({"--settings=" + (scratch.path() / "none").string()}, "", temporary);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("none is not a folder"), std::string::npos) << run.err;
    EXPECT_TRUE(filesIn(temporary).empty()) << "the temporary image folder it made is gone";
}

TEST(LumboImageCommandTest, ListShowsTheProbesPluggedAndTheModes)
{
    const ProgramRun run = runProgram({"--list"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("connector 0: probe 1, "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("connector 1: probe 2, "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("connector 2: empty"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("compound"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("pictures go to"), std::string::npos) << "no pictures are made";
}

// Saved pictures carry their pixel size and what they show; a write that
// fails (here past a file-size limit of 40 kB, above every settings file,
// below a picture) names why and how many were saved, and leaves no torn or
// temporary file.
TEST(LumboImageCommandTest, PicturesAreLabelledAndAFailedWriteLeavesNothingTorn)
{
    ScratchFolder scratch;
    const std::filesystem::path output = scratch.path() / "out";
    ProgramRun run = runProgram({"--mode=b", "--frames=2", "--depth=80", "--output=" + output.string()});
    EXPECT_NE(run.out.find("started in "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(": 2 of "), std::string::npos) << run.out << run.err;
    EXPECT_EQ(filesIn(output),
              (std::vector<std::string>{"b", "b/checks.txt", "b/frame-0001.png", "b/frame-0002.png"}));
    const QImage picture(QString::fromStdString((output / "b" / "frame-0002.png").string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.text("Probe").toStdString(), "1");
    EXPECT_EQ(picture.text("Mode").toStdString(), "B");
    EXPECT_EQ(picture.text("Depth").toStdString(), "80 mm");
    // At 80 mm 480 rows would lie 166 µm apart, more than twice the echo's
    // σ along the beam (a quarter wavelength at 5 MHz, 77 µm): the picture
    // takes 528. The pitch the rows and columns are drawn at, whole
    // micrometres: 151 µm a pixel (not 151.5), 6623 pixels a metre, to 0.05 %.
    EXPECT_EQ(picture.height(), 528);
    EXPECT_NEAR(picture.dotsPerMeterY(), 1e6 / 151, 3);
    EXPECT_NEAR(picture.dotsPerMeterX(), 1e6 / 151, 3);

    const std::filesystem::path limited = scratch.path() / "limited";
    run = runProgram({"--mode", "b", "--frames", "2", "--output", limited.string()}, "", "",
                     {"prlimit", "--fsize=40000"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("frame-0001.png: File too large"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("0 of 2 pictures saved"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(limited)) << "the run made it and saved nothing";
}

// The saved B image holds the whole field of view and is as wide as it:
// the convex fan clear of both sides with no broad margin beside it, a
// linear image at 20 mm as wide as the probe (128 × 0.3 mm), and a probe of
// 64 elements on connector 2 drawn on the SDK's centre line, where the
// phantom's point at 30 mm is found; a board without speckle gives the
// linear image, and the convex one at 120 mm, the same width, and so does
// compound, on the small linear probe too; the convex speckle keeps its grey
// down the picture.
TEST(LumboImageCommandTest, TheSavedImageHoldsTheWholeFieldOfViewOnItsCentreLine)
{
    ScratchFolder scratch;
    const auto picture = [&](const std::string& name) {
        return QImage(QString::fromStdString((scratch.path() / name / "b" / "frame-0001.png").string()));
    };
    const auto dark = [](const QImage& image, int x) {
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) > 16)
                return false;
        return true;
    };
    ProgramRun run = runProgram({"--probe=2", "--mode=b", "--frames=1", "--output=" + (scratch.path() / "convex").string()});
    QImage fan = picture("convex");
    ASSERT_FALSE(fan.isNull()) << run.out << run.err;
    EXPECT_TRUE(dark(fan, 0) && dark(fan, fan.width() - 1)) << "the fan is cut at a side";
    // The fan is drawn a little off the middle: a margin of a few pixels on
    // one side, none on the other.
    EXPECT_FALSE(dark(fan, 40) || dark(fan, fan.width() - 41)) << "a margin beside the fan, " << fan.width()
                                                               << " pixels wide";

    run = runProgram({"--depth=20", "--mode=b", "--frames=1", "--output=" + (scratch.path() / "linear").string()});
    const QImage linear = picture("linear");
    ASSERT_FALSE(linear.isNull()) << run.out << run.err;
    ASSERT_GT(linear.dotsPerMeterX(), 0);
    EXPECT_GE(double(linear.width()) / linear.dotsPerMeterX(), 0.0384);
    // Its width is the field's, not the phantom's: the same without speckle.
    const std::string plain = scratch.store("plain.txt", "speckle 1 0 0\n").string();
    run = runProgram({"--depth=20", "--mode=b", "--frames=1", "--output=" + (scratch.path() / "plain").string()},
                     plain);
    EXPECT_EQ(picture("plain").width(), linear.width()) << run.out << run.err;

    // So is the convex fan's at 120 mm, ±87 mm wide at its foot: the
    // speckle fills it out to ±54 mm and beyond, where a field of ±40 mm
    // once ended, compound draws it as wide, and a board without speckle
    // gives it the same width.
    run = runProgram({"--probe=2", "--depth=120", "--mode=b", "--mode=compound", "--frames=1",
                      "--output=" + (scratch.path() / "deep").string()});
    const QImage deep = picture("deep");
    EXPECT_EQ(QImage(QString::fromStdString((scratch.path() / "deep" / "compound" / "frame-0001.png").string())).width(),
              deep.width());
    ASSERT_FALSE(deep.isNull()) << run.out << run.err;
    ASSERT_GT(deep.dotsPerMeterX(), 0);
    EXPECT_GE(double(deep.width()) / deep.dotsPerMeterX(), 0.174);
    const int out = static_cast<int>(0.054 * deep.dotsPerMeterX());
    EXPECT_FALSE(dark(deep, deep.width() / 2 - out) || dark(deep, deep.width() / 2 + out))
        << "the speckle ends inside the fan, " << deep.width() << " pixels wide";
    run = runProgram({"--probe=2", "--depth=120", "--mode=b", "--frames=1",
                      "--output=" + (scratch.path() / "deepPlain").string()},
                     plain);
    EXPECT_EQ(picture("deepPlain").width(), deep.width()) << run.out << run.err;

    // The gain follows depth: on the convex probe, which the echo reaches
    // down to 120 mm above the noise, every 10 mm of speckle from 10 mm down
    // shows within half and twice the grey of the 20-30 mm band, in a
    // 60 mm picture and in a 120 mm one.
    run = runProgram({"--probe=2", "--depth=60", "--mode=b", "--frames=1",
                      "--output=" + (scratch.path() / "middle").string()});
    for (const auto& [image, depth] : {std::pair{picture("middle"), 60}, std::pair{deep, 120}}) {
        ASSERT_FALSE(image.isNull()) << run.out << run.err;
        const std::vector<double> bands = speckleBands(image, depth);
        ASSERT_EQ(bands.size(), std::size_t(depth / 10)) << depth << " mm";
        for (std::size_t band = 1; band < bands.size(); ++band)
            EXPECT_TRUE(bands[band] >= bands[2] / 2 && bands[band] <= bands[2] * 2)
                << "at " << depth << " mm the band from " << band * 10 << " mm has grey " << bands[band]
                << ", that from 20 mm " << bands[2];
    }

    const std::string board = scratch.store("board.txt", "connector 2 3\n").string();
    // The small probe's B and compound as wide, its prescan's room for more
    // lines than it has elements drawing nothing. Both checked on pictures
    // of every frame from the cine: live, a loaded machine may have dropped
    // each frame of one of compound's angles.
    run = runProgram({"--probe=3", "--mode=b", "--mode=compound", "--frames=1", "--every",
                      "--output=" + (scratch.path() / "small").string()},
                     board);
    EXPECT_NE(run.out.find("points: "), std::string::npos) << run.out << run.err;
    const QImage small = picture("small");
    EXPECT_EQ(QImage(QString::fromStdString((scratch.path() / "small" / "compound" / "frame-0001.png").string())).width(),
              small.width());
    EXPECT_FALSE(dark(small, 16) || dark(small, small.width() - 17)) << "a margin beside the field, " << small.width()
                                                                     << " pixels wide";
    EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << run.out;
}

// The counts of a mode's account in its checks.txt: the pictures saved, the
// images shown and what became of those not saved, which add up to them.
struct Account {
    int saved = -1;
    int shown = -1;
    int accounted = 0;
};

Account accountOf(const std::filesystem::path& folder)
{
    Account account;
    std::ifstream file(folder / "checks.txt");
    std::string text;
    if (!std::getline(file, text))
        return account;
    std::sscanf(text.c_str() + text.find(": ") + 2, "%d pictures saved of %d images shown", &account.saved,
                &account.shown);
    account.accounted = account.saved;
    const auto open = text.find("images shown (");
    for (std::size_t at = open == std::string::npos ? std::string::npos : open + 14; at != std::string::npos;) {
        account.accounted += std::atoi(text.c_str() + at);
        const auto comma = text.find(", ", at);
        at = comma != std::string::npos && comma < text.find(')', open) ? comma + 2 : std::string::npos;
    }
    return account;
}

// Every saved picture shows its mode: the first colour picture has its
// colour, a strip's picture says how much of a sweep it holds, and the
// counts of each line add up; asked to, the run saves every image shown.
TEST(LumboImageCommandTest, EverySavedPictureShowsItsMode)
{
    ScratchFolder scratch;
    ProgramRun run = runProgram({"--mode=colour", "--mode=pw", "--frames=2", "--output=" + scratch.path().string()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const QImage colour(QString::fromStdString((scratch.path() / "colour" / "frame-0001.png").string()));
    ASSERT_FALSE(colour.isNull());
    int coloured = 0;
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x) {
            const QRgb p = colour.pixel(x, y);
            coloured += qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
        }
    EXPECT_GT(coloured, 1000) << "the first colour picture shows the vessel's flow";
    // The first strip picture waits for a whole sweep, as every one does.
    for (const char* name : {"frame-0001.png", "frame-0002.png"})
        EXPECT_EQ(QImage(QString::fromStdString((scratch.path() / "pw" / name).string())).text("Strip"),
                  "a whole sweep")
            << name;
    for (const char* mode : {"colour", "pw"}) {
        const Account account = accountOf(scratch.path() / mode);
        EXPECT_EQ(account.saved, 2) << run.out;
        EXPECT_EQ(account.accounted, account.shown) << run.out;
        // The line gives the same count, without what became of each image.
        EXPECT_NE(run.out.find(": 2 of " + std::to_string(account.shown) + " images saved, "), std::string::npos)
            << run.out;
    }

}

// A good run asks the SDK for nothing it refuses: every mode's own aim
// (the strip's line and gate, the pulse periods, the field's prescan) is
// made in the SDK's terms, so its error stream stays silent.
TEST(LumboImageCommandTest, ADefaultRunMakesNoCallTheSdkRefuses)
{
    ScratchFolder scratch;
    const ProgramRun run = runProgram({"--frames=1", "--output=" + scratch.path().string()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Every mode imaged: its line, which begins with its name, saved its
    // picture, and is short enough to read, its workings in checks.txt.
    for (const char* mode : {"b", "m", "colour", "pw", "compound"}) {
        const auto line = run.out.find("\n" + std::string(mode) + " ");
        ASSERT_NE(line, std::string::npos) << mode << "\n" << run.out;
        const std::string text = run.out.substr(line + 1, run.out.find('\n', line + 1) - line - 1);
        EXPECT_NE(text.find(": 1 of "), std::string::npos) << mode << "\n" << run.out;
        EXPECT_LE(QString::fromStdString(text).size(), 250) << text;
    }
    EXPECT_EQ(run.err.find("the SDK says"), std::string::npos) << run.err;
}

// Asked to, the run saves every frame acquired, in order, none dropped,
// from the cine once imaging has frozen: a compound's first picture once
// its other angles are in, grey pictures saved as 8-bit grey.
TEST(LumboImageCommandTest, EveryFrameAcquiredIsSavedFromTheCine)
{
    ScratchFolder scratch;
    const ProgramRun run =
        runProgram({"--mode=b", "--mode=compound", "--frames=3", "--every", "--output=" + scratch.path().string()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("b        B at 40 mm: 3 pictures saved, one of each frame acquired in order, none dropped "
                           "(frames 1 to 3 of the "),
              std::string::npos)
        << run.out;
    const int angles = 3;
    EXPECT_NE(run.out.find("compound B at 40 mm: 3 pictures saved, one of each frame acquired in order, none dropped "
                           "(frames " + std::to_string(angles + 1) + " to " + std::to_string(angles + 3) + " of the "),
              std::string::npos)
        << run.out;
    for (const char* mode : {"b", "compound"}) {
        EXPECT_EQ(filesIn(scratch.path() / mode),
                  (std::vector<std::string>{"checks.txt", "frame-0001.png", "frame-0002.png", "frame-0003.png"}))
            << mode;
        const QImage picture(QString::fromStdString((scratch.path() / mode / "frame-0003.png").string()));
        EXPECT_EQ(picture.format(), QImage::Format_Grayscale8) << mode;
    }
}

// A copy of the shipped configuration in `folder` with the first `from` of
// its factory values replaced by `to`.
std::string settingsWith(const ScratchFolder& scratch, const std::string& name, const std::string& from,
                         const std::string& to)
{
    const std::filesystem::path folder = scratch.path() / name;
    std::filesystem::copy(LUMBO_DEFAULTS_FOLDER, folder, std::filesystem::copy_options::recursive);
    const std::filesystem::path values = folder / "presets" / "imaging.set.xml";
    std::string text = readFileBytes(values);
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    scratch.store(std::filesystem::relative(values, scratch.path()).string(), text);
    return folder.string();
}

// Settings that would stop imaging, or make a frame larger than the memory
// it is collected into, are refused by name before anything is sized from
// them, whatever range the file gives them; a values file that is not XML is
// named as such. The messages name the user's folder, not the SDK's copy.
TEST(LumboImageCommandTest, SettingsThatCannotImageAreRefusedByName)
{
    struct Case {
        const char* mode;
        const char* from;
        const char* to;
        const char* said;
    };
    const Case cases[] = {
        {"colour", "\"Color PRP\" value=\"200\"", "\"Color PRP\" value=\"0\"", "\"Color PRP\" is 0: a pulse repetition"},
        {"pw", "\"PW PRP\" value=\"200\"", "\"PW PRP\" value=\"0\"", "\"PW PRP\" is 0: a pulse repetition"},
        {"m", "\"M LRP\" value=\"5000\"", "\"M LRP\" value=\"0\"", "\"M LRP\" is 0: a pulse repetition"},
        {"compound", "\"BXIQ Num Angles\" value=\"3\"", "\"BXIQ Num Angles\" value=\"1000\"",
         "\"BXIQ Num Angles\" is 1000: a compound frame takes 1 to 9 angles"},
        {"colour", "\"Color Ensemble\" value=\"8\"", "\"Color Ensemble\" value=\"100000\"",
         "\"Color Ensemble\" is 100000: a frame of 128 lines (each sent once per pulse"},
        {"b", "value=\"128\">\n      <range start=\"1\" stop=\"768\"",
         "value=\"2000000\">\n      <range start=\"1\" stop=\"1000000000\"", "\"B Line Density\" is 2000000: a frame of"},
        {"b", "<variable id=\"soundvelocity\"", "<variable id=\"soundvelocity\" <", "imaging.set.xml: not XML: line 9"},
        // Values the run would change are refused, not settled in silence.
        {"b", "\"B Line Density\" value=\"128\"", "\"B Line Density\" value=\"1000000000\"",
         "\"B Line Density\" refuses the value \"1000000000\": outside its range 1 to 768"},
        // A range widened past what the image processing holds.
        {"b", "value=\"128\">\n      <range start=\"1\" stop=\"768\"",
         "value=\"1000\">\n      <range start=\"1\" stop=\"4000\"",
         "\"B Line Density\" is 1000: a frame of 994 lines, more than the 768 the image processing holds"},
        // A frame so large that a table sized from it cannot load either:
        // the refusal is said first.
        {"b", "value=\"128\">\n      <range start=\"1\" stop=\"768\"",
         "value=\"4000\">\n      <range start=\"1\" stop=\"4000\"",
         "\"B Line Density\" is 4000: a frame of 3970 lines, more than the 768 the image processing holds"},
        {"compound", "\"BXIQ Angle 1\" value=\"5000\"", "\"BXIQ Angle 1\" value=\"30000\"",
         "\"BXIQ Angle 1\" is 30000: the probe steers at most 20000 (20 degrees) either way"},
    };
    ScratchFolder scratch;
    const std::filesystem::path temporary = scratch.path() / "tmp";
    std::filesystem::create_directory(temporary);
    int number = 0;
    for (const Case& c : cases) {
        const std::string name = "settings-" + std::to_string(++number);
        const std::string settings = settingsWith(scratch, name, c.from, c.to);
        const ProgramRun run = runProgram({"--mode", c.mode, "--frames=1", "--settings", settings, "--output",
                                           (scratch.path() / ("out-" + name)).string()},
                                          "", temporary);
        EXPECT_EQ(run.status, 1) << c.said << "\n" << run.out << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // No line of the SDK's before the refusal but the refusal's own.
        const std::string before = run.err.substr(0, run.err.find(c.said));
        EXPECT_LE(std::count(before.begin(), before.end(), '\n'), c.said[0] == '"' ? 0 : 1) << run.err;
        EXPECT_EQ(run.err.find("lumbo-image-run-"), std::string::npos) << "the copy is named\n" << run.err;
        EXPECT_EQ(run.err.find("depth of 0 mm"), std::string::npos) << run.err;
        if (c.said[0] != '"') {
            EXPECT_NE(run.err.find(settings + "/presets/imaging.set.xml"), std::string::npos) << run.err;
        }
        EXPECT_TRUE(filesIn(temporary).empty()) << c.said;
    }
}

// With the configured speed of sound (1640 m/s) off the board's (1540)
// every depth shows stretched by their ratio, said before the modes' lines:
// the M check follows the wall's echo to where it shows and names the
// period, swing and depth the strip shows, which fail against the board's
// own by as much.
TEST(LumboImageCommandTest, AWallImagedAtAnotherSpeedOfSoundFailsNamingWhatTheStripShows)
{
    ScratchFolder scratch;
    const std::string settings = settingsWith(scratch, "settings", "<variable id=\"soundvelocity\" value=\"1540\"",
                                              "<variable id=\"soundvelocity\" value=\"1640\"");
    const ProgramRun run = runProgram(
        {"--mode=m", "--frames=1", "--settings", settings, "--output", (scratch.path() / "out").string()});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(wall: period 1\.00\d s \(board 1\.000, 0\.\d %\), )"
                                                      R"(displacement 1\.0[5-9] mm \(board 1\.00\), )"
                                                      R"(at 53\.[1-3] mm \(board 50\.0, 3\.[1-3] mm off\) on M line )"
                                                      R"(100(, \d+ of its \d+ lines lost, left at their time)? FAILED)")))
        << run.out;
    const auto said = run.out.find("the board's sound 1540 m/s, the presets' 1640: depths drawn 6.5 % deep\n");
    EXPECT_NE(said, std::string::npos) << run.out;
    EXPECT_LT(said, run.out.find("\nm ")) << run.out;
}

// The run's output is its own: no driver tables, a missing sound device
// said in plain words, no "pictures in" for a folder it removed, mode names
// in any case, and the user's profile left alone.
TEST(LumboImageCommandTest, TheRunSaysOnlyWhatItDidAndLeavesTheProfileAlone)
{
    ScratchFolder scratch;
    const std::filesystem::path temporary = scratch.path() / "tmp";
    const std::filesystem::path home = scratch.path() / "home";
    std::filesystem::create_directories(temporary);
    std::filesystem::create_directories(home);
    // The program's home for this run only.
    struct Home {
        std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
        std::string config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        ~Home()
        {
            ::setenv("HOME", home.c_str(), 1);
            if (!config.empty())
                ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        }
    } restored;
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    const std::filesystem::path output = scratch.path() / "cw";
    const ProgramRun run = runProgram({"--mode=CW", "--frames=1", "--output=" + output.string()}, "", temporary);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("cw "), std::string::npos) << "CW is the mode cw\n" << run.out;
    EXPECT_EQ(run.out.find("maxAssigned"), std::string::npos) << run.out;
    EXPECT_LT(std::count(run.out.begin(), run.out.end(), '\n'), 6) << run.out;
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(run.out.find("pictures in"), std::string::npos) << run.out;
    EXPECT_TRUE(filesIn(temporary).empty()) << "the run's private profile and settings are gone";
    EXPECT_TRUE(filesIn(home).empty()) << "the user's profile is left alone";
}

// A run writes nothing outside its output folder, the sound client's files
// (opened for the Doppler's sound, though no device is found) included:
// the user's home, configuration, cache, data, state, runtime and
// temporary folders stay empty. A probe no connector holds is named, with
// the probes there are.
TEST(LumboImageCommandTest, TheRunWritesNothingOutsideItsOutputFolder)
{
    ScratchFolder scratch;
    Environment set;
    for (const char* name : {"HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        set.emplace_back(name, scratch.path() / name);
        std::filesystem::create_directory(set.back().second);
    }
    const std::filesystem::path output = scratch.path() / "out";
    ProgramRun run = runProgram({"--mode=pw", "--frames=1", "--output=" + output.string()}, "", "", {}, set);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(filesIn(output), (std::vector<std::string>{"pw", "pw/checks.txt", "pw/frame-0001.png"}));
    for (const auto& [name, folder] : set)
        EXPECT_TRUE(filesIn(folder).empty()) << name << ": " << ::testing::PrintToString(filesIn(folder));

    run = runProgram({"--probe", "31", "--mode=b", "--output=" + output.string() + "-31"}, "", "", {}, set);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no connector holds probe 31; the probes plugged are 1 ("), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(") on connector 0, 2 ("), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("probes.xml"), std::string::npos) << run.err;
    for (const auto& [name, folder] : set)
        EXPECT_TRUE(filesIn(folder).empty()) << name;
}

// A hang-up stops the run as Ctrl-C does: the settings' copy and the private
// profile go, and the status says which signal ended it.
TEST(LumboImageCommandTest, AHangUpCleansUpAsAnInterruptDoes)
{
    ScratchFolder scratch;
    const std::filesystem::path temporary = scratch.path() / "tmp";
    std::filesystem::create_directories(temporary);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("KVZ_SIMULATED_BOARD");
    environment.remove("KESTRAVA_PROFILE_DIR");
    environment.insert("TMPDIR", QString::fromStdString(temporary.string()));
    process.setProcessEnvironment(environment);
    process.start(LUMBO_IMAGE_PROGRAM, {"--mode=b", "--frames=100000", "--output",
                                        QString::fromStdString((scratch.path() / "out").string())});
    std::string out;
    while (out.find("started in") == std::string::npos && process.waitForReadyRead(300000))
        out += process.readAllStandardOutput().toStdString();
    ASSERT_NE(out.find("started in"), std::string::npos) << out;
    // Once the mode saves pictures, so that it is stopped while it images.
    const std::filesystem::path pictures = scratch.path() / "out" / "b";
    for (int wait = 0; wait < 3000 && (!std::filesystem::exists(pictures) || filesIn(pictures).empty()); ++wait)
        process.waitForFinished(100);
    ::kill(static_cast<pid_t>(process.processId()), SIGHUP);
    ASSERT_TRUE(process.waitForFinished(300000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + SIGHUP) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(filesIn(temporary).empty());
    // The mode's line says what it saved and that it was stopped.
    out += process.readAllStandardOutput().toStdString();
    EXPECT_NE(out.find("b        B at 40 mm: "), std::string::npos) << out;
    EXPECT_NE(out.find(" of 100000 pictures saved, then stopped by an interrupt\n"), std::string::npos) << out;
}

// lumbo-image with the arguments, sent Ctrl-C's signal once `ready` holds
// of what it has printed, or of the pictures it has saved.
ProgramRun interruptedRun(const std::vector<std::string>& arguments, const std::function<bool(const std::string&)>& ready)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("KVZ_SIMULATED_BOARD");
    environment.remove("KESTRAVA_PROFILE_DIR");
    process.setProcessEnvironment(environment);
    QStringList list;
    for (const std::string& word : arguments)
        list << QString::fromStdString(word);
    process.start(LUMBO_IMAGE_PROGRAM, list);
    ProgramRun run;
    for (int wait = 0; wait < 6000 && !ready(run.out) && process.state() != QProcess::NotRunning; ++wait) {
        process.waitForReadyRead(50);
        run.out += process.readAllStandardOutput().toStdString();
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    if (!process.waitForFinished(300000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out += process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// Ctrl-C while a mode is being set up stops it with one line saying so; one
// that comes once every picture is saved leaves the mode checked as if it
// had ended (here while a strip waits for a sweep drawn after its last
// picture). A strip's every sweep saved says first what it will take.
TEST(LumboImageCommandTest, AnInterruptDuringSetUpOrAfterTheLastPictureIsSaidAsSuch)
{
    ScratchFolder scratch;
    const std::filesystem::path early = scratch.path() / "early";
    ProgramRun run = interruptedRun({"--mode=b", "--frames=1", "--output=" + early.string()},
                                    [](const std::string& out) { return out.find("pictures go to") != std::string::npos; });
    EXPECT_EQ(run.status, 128 + SIGINT) << run.out << run.err;
    // While the SDK starts, or while the mode is set up once it has.
    EXPECT_TRUE(std::regex_search(run.out, std::regex("\nb        B: (stopped by an interrupt during set-up|not imaged: "
                                                      "stopped by an interrupt before it began)\n")))
        << run.out;
    EXPECT_EQ(run.out.find("did not image"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("interrupted before a picture was saved"), std::string::npos) << run.err;

    const std::filesystem::path late = scratch.path() / "late";
    run = interruptedRun({"--mode=m", "--frames=1", "--every", "--output=" + late.string()},
                         [&](const std::string&) { return std::filesystem::exists(late / "m" / "frame-0001.png"); });
    EXPECT_EQ(run.status, 128 + SIGINT) << run.out << run.err;
    const std::regex announced("\nm        M at 60 mm: saving 1 whole sweep, one a picture, about [0-9.]+ s each: about "
                               "[0-9]+ s with the start-up and the strip's first fill\n");
    EXPECT_TRUE(std::regex_search(run.out, announced)) << run.out;
    EXPECT_NE(run.out.find("m        M at 60 mm: 1 picture saved, each of a whole sweep"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("; wall: "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("stopped by an interrupt"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("interrupted; the pictures saved so far are in " + late.string()), std::string::npos)
        << run.err;
}

// Whether the process holds Ctrl-C's signal back, as lumbo-image does while
// its program proper loads its libraries.
bool holdsInterrupt(qint64 process)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
    return false;
}

// Ctrl-C while the program still loads, before any line of its own: it
// stops once it can, with the interrupt's status and a line for every mode
// named, never ended by the signal unannounced.
TEST(LumboImageCommandTest, AnInterruptWhileTheProgramLoadsGivesEveryModeItsLine)
{
    ScratchFolder scratch;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("KVZ_SIMULATED_BOARD");
    environment.remove("KESTRAVA_PROFILE_DIR");
    process.setProcessEnvironment(environment);
    process.start(LUMBO_IMAGE_PROGRAM, {"--mode=b", "--mode=m", "--frames=1",
                                        "--output=" + QString::fromStdString((scratch.path() / "out").string())});
    ASSERT_TRUE(process.waitForStarted());
    bool held = false;
    for (int wait = 0; wait < 10000 && !held && process.state() == QProcess::Running; ++wait) {
        held = holdsInterrupt(process.processId());
        if (!held)
            process.waitForFinished(1);
    }
    ASSERT_TRUE(held) << "the signal was never held back";
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(300000));
    const std::string out = process.readAllStandardOutput().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << out;
    EXPECT_EQ(process.exitCode(), 128 + SIGINT) << out;
    EXPECT_NE(out.find("\nb        B: not imaged: stopped by an interrupt before it began\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nm        M: not imaged: stopped by an interrupt before it began\n"), std::string::npos) << out;
    EXPECT_NE(process.readAllStandardError().toStdString().find("interrupted before a picture was saved"),
              std::string::npos);
}

} // namespace
