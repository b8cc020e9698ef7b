// The grabber and the tool need a GUI application; tests run it on Qt's
// offscreen platform unless the environment names another.

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Kept to the end of the process: Qt's offscreen platform loses its
        // screen objects when the application goes, which leak checks report.
        if (!QApplication::instance())
            m_application = new QApplication(m_argc, m_argv);
    }

private:
    int m_argc = 1;
    char m_name[16] = "test_screendvr";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_application = nullptr;
};

} // namespace

// fontconfig, below Qt's text drawing, keeps a cache it never frees; so
// does libdbus, which Qt's X11 platform loads for the hosting test.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace
