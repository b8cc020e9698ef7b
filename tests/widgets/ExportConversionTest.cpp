#include "widgets/CFileQueue.h"

#include "StudyPictures.h"
#include "commonui/utilsOrvena.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using studypictures::identify;
using studypictures::solid;

struct Region {
    const char* xpos;
    const char* ypos;
    const char* width;
    const char* height;
};

// The description file beside an image; a null value leaves its element out.
std::string description(const std::vector<Region>& regions, const char* zonesAttributes = "", const char* fullscreen = nullptr)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<object>";
    if (fullscreen)
        xml += std::string("<fullscreen>") + fullscreen + "</fullscreen>";
    xml += std::string("<zones") + zonesAttributes + ">";
    for (const Region& r : regions) {
        xml += "<zone>";
        const std::pair<const char*, const char*> values[] = {
            {"xpos", r.xpos}, {"ypos", r.ypos}, {"width", r.width}, {"height", r.height}};
        for (const auto& [name, value] : values)
            if (value)
                xml += std::string("<") + name + ">" + value + "</" + name + ">";
        xml += "</zone>";
    }
    return xml + "</zones></object>\n";
}

bool isBlack(const QImage& image, int x, int y)
{
    return (image.pixel(x, y) & 0xFFFFFFu) == 0;
}

struct Probe {
    int x;
    int y;
    bool black;
};

void expectPixels(const std::filesystem::path& file, std::initializer_list<Probe> probes)
{
    const QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull()) << file;
    for (const Probe& probe : probes)
        EXPECT_EQ(isBlack(image, probe.x, probe.y), probe.black) << probe.x << "," << probe.y << " of " << file;
}

class ExportConversionTest : public ::testing::Test {
protected:
    void TearDown() override { CFileQueue::SetDicomStoreCallback(nullptr); }

    // A white picture in the study folder, with a description when one is given.
    CString image(const std::string& name, const std::string& describedAs = "", int width = 64, int height = 48)
    {
        solid(m_study, name, width, height);
        if (!describedAs.empty())
            m_study.store(name + ".xml", describedAs);
        return CString(m_study.file(name));
    }
    CString out() const { return CString(m_out.path().wstring() + L"/"); }
    fs::path outFile(const std::string& name) const { return m_out.path() / name; }
    std::vector<std::string> outFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_out.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    ScratchFolder m_study;
    ScratchFolder m_out;
    CFileQueue m_queue;
};

TEST_F(ExportConversionTest, NoCopyWhenNeitherConversionNorPrivacyIsAsked)
{
    bool failed = true;
    EXPECT_EQ(m_queue.ConvertImage(image("image.jpg"), out(), 1, 0, &failed), L"");
    EXPECT_FALSE(failed);
    EXPECT_EQ(m_queue.ConvertImage(image("image.png"), out(), 0, 0, &failed), L"");
    EXPECT_EQ(m_queue.ConvertImage(CString(), out(), 2, 1, &failed), L"");
    EXPECT_FALSE(failed);
    EXPECT_TRUE(outFiles().empty());
}

TEST_F(ExportConversionTest, PrivacyBlanksTheRegionsIntoTheCFile)
{
    const CString source =
        image("image.png", description({{"2", "3", "10", "5"}, {"30", "20", "8", "6"}}));
    bool failed = true;
    EXPECT_EQ(m_queue.ConvertImage(source, out(), 0, 1, &failed), out() + L"imagec.png");
    EXPECT_FALSE(failed);
    EXPECT_EQ(outFiles(), std::vector<std::string>{"imagec.png"});
    EXPECT_EQ(identify(outFile("imagec.png")), "PNG 64x48");
    expectPixels(outFile("imagec.png"), {{2, 3, true}, {11, 7, true}, {12, 7, false}, {30, 20, true}, {37, 25, true},
                                         {38, 25, false}, {20, 40, false}});
}

TEST_F(ExportConversionTest, ConversionsWriteTheCodesFormat)
{
    const std::string regions = description({{"0", "0", "4", "4"}});
    const struct {
        const char* source;
        int code;
        int privacy;
        const char* copy;
        const char* format;
    } cases[] = {
        {"image.png", 2, 0, "image.bmp", "BMP3"}, {"image.png", 2, 1, "imagec.bmp", "BMP3"},
        {"image.png", 3, 0, "image.gif", "GIF"},  {"image.png", 1, 1, "imagec.jpg", "JPEG"},
        {"image.jpg", 0, 1, "imagec.jpg", "JPEG"}, {"x.jpeg", 0, 1, "x.cjpeg", "PNG"},
        {"x.jpeg", 1, 1, "x.jpg", "JPEG"},
    };
    for (const auto& c : cases) {
        bool failed = true;
        const CString copy = m_queue.ConvertImage(image(c.source, regions), out(), c.code, c.privacy, &failed);
        EXPECT_EQ(copy, out() + CString(QString(c.copy).toStdWString())) << c.source << " " << c.code;
        EXPECT_FALSE(failed);
        EXPECT_EQ(outFiles(), std::vector<std::string>{c.copy});
        EXPECT_EQ(identify(outFile(c.copy)), std::string(c.format) + " 64x48") << c.copy;
        if (c.privacy)
            expectPixels(outFile(c.copy), {{1, 1, true}});
        m_queue.RemoveConvertedFiles();
    }
}

TEST_F(ExportConversionTest, FullScreenCapturesShiftTheirRegionsUnlessTheyCarryAnOffset)
{
    // A full-screen capture of the main screen with one region.
    const CPoint imaging = utilsOrvena::CalculateSystemOrigin(CSize(-1, -1));
    const CPoint own = utilsOrvena::CalculateSystemOrigin(CSize(1024, 768));
    const CPoint shift(imaging.x - own.x, imaging.y - own.y);
    ASSERT_NE(shift.x, 0);

    const std::vector<Region> region = {{"10", "10", "20", "20"}};
    const struct {
        const char* attributes;
        const char* fullscreen;
        CPoint at;
    } cases[] = {
        {"", "1", CPoint(10 + shift.x, 10 + shift.y)},
        {" offset=\"0\"", "1", CPoint(10, 10)},
        {"", "0", CPoint(10, 10)},
        {"", nullptr, CPoint(10, 10)},
    };
    for (const auto& c : cases) {
        const CString copy = m_queue.ConvertImage(image("screen.png", description(region, c.attributes, c.fullscreen), 1024, 768),
                                                  out(), 0, 1);
        SCOPED_TRACE(std::string(c.attributes) + (c.fullscreen ? c.fullscreen : "-"));
        expectPixels(copy.str(), {{c.at.x, c.at.y, true}, {c.at.x + 19, c.at.y + 19, true}, {c.at.x + 20, c.at.y + 20, false}});
        m_queue.RemoveConvertedFiles();
    }
}

TEST_F(ExportConversionTest, ARegionLeavingAValueOutTakesThePreviousRegions)
{
    // The first region has no width (0: nothing drawn); the third inherits
    // everything but its x from the second.
    const CString source =
        image("image.png", description({{"2", "2", nullptr, "5"}, {"20", "30", "6", "5"}, {"40", nullptr, nullptr, nullptr}}));
    const CString copy = m_queue.ConvertImage(source, out(), 0, 1);
    expectPixels(copy.str(), {{2, 2, false}, {3, 4, false}, {22, 32, true}, {45, 34, true}, {46, 34, false}, {42, 3, false}});
}

TEST_F(ExportConversionTest, DicomExportsGoThroughTheInstalledStore)
{
    const CString source = image("image.png");
    EXPECT_EQ(m_queue.ConvertImage(source, out(), 4, 0), out() + L"image.png");
    EXPECT_EQ(identify(outFile("image.png")), "PNG 64x48");
    m_queue.RemoveConvertedFiles();

    std::vector<std::wstring> calls;
    CFileQueue::SetDicomStoreCallback([&](const wchar_t* from, const wchar_t* to, bool privacy, const wchar_t* copy) {
        calls = {from, to, privacy ? L"privacy" : L"plain", copy};
        return false;
    });
    EXPECT_EQ(m_queue.ConvertImage(source, out(), 4, 0), out() + L"image.dcm");
    EXPECT_EQ(calls, (std::vector<std::wstring>{source.str(), (out() + L"image.dcm").str(), L"plain",
                                                 (out() + L"image.png").str()}));
    // The working copy stays for the store's use.
    EXPECT_TRUE(fs::exists(outFile("image.png")));
    EXPECT_EQ(m_queue.ConvertImage(CString(m_study.file("image.dcm")), out(), 4, 0), L"");
}

TEST_F(ExportConversionTest, ABlankingThatFailsLeavesNothingAndSaysSo)
{
    const std::string regions = description({{"0", "0", "4", "4"}});
    m_study.store("broken.png", "not a picture");
    m_study.store("broken.png.xml", regions);
    bool failed = false;
    EXPECT_EQ(m_queue.ConvertImage(CString(m_study.file("broken.png")), out(), 0, 1, &failed), L"");
    EXPECT_TRUE(failed);
    EXPECT_TRUE(outFiles().empty());

    // The blanked file cannot be written: a folder stands in its place.
    fs::create_directory(outFile("imagec.png"));
    failed = false;
    EXPECT_EQ(m_queue.ConvertImage(image("image.png", regions), out(), 2, 1, &failed), L"");
    EXPECT_TRUE(failed);
    EXPECT_EQ(outFiles(), std::vector<std::string>{"imagec.png"});
    EXPECT_EQ(m_queue.GetTotalConvertedFileSize().totalBytes(), 0u);

    // A copy that cannot be made at all.
    failed = false;
    EXPECT_EQ(m_queue.ConvertImage(image("image.png"), CString(m_out.wide(L"/missing/")), 2, 0, &failed), L"");
    EXPECT_TRUE(failed);
}

TEST_F(ExportConversionTest, NothingToBlankWithoutADescriptionOrRegions)
{
    bool failed = true;
    EXPECT_EQ(m_queue.ConvertImage(image("plain.png"), out(), 0, 1, &failed), out() + L"plain.png");
    EXPECT_FALSE(failed);
    m_study.store("clip.avi", "movie bytes");
    m_study.store("clip.avi.xml", "<object><fullscreen>0</fullscreen></object>");
    EXPECT_EQ(m_queue.ConvertImage(CString(m_study.file("clip.avi")), out(), 0, 1, &failed), out() + L"clip.avi");
    EXPECT_FALSE(failed);
}

TEST_F(ExportConversionTest, AFailedConversionKeepsTheCopyAndSaysSo)
{
    fs::create_directory(outFile("image.bmp"));
    bool failed = false;
    EXPECT_EQ(m_queue.ConvertImage(image("image.png"), out(), 2, 0, &failed), out() + L"image.png");
    EXPECT_TRUE(failed);
    EXPECT_EQ(identify(outFile("image.png")), "PNG 64x48");

    m_study.store("notes.txt", "text");
    failed = false;
    EXPECT_EQ(m_queue.ConvertImage(CString(m_study.file("notes.txt")), out(), 1, 0, &failed), out() + L"notes.txt");
    EXPECT_TRUE(failed);
    EXPECT_TRUE(fs::exists(outFile("notes.txt")));
}

} // namespace
