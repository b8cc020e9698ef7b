#pragma once

#include "LayoutFixtures.h"
#include "TestData.h"

#include "commonui/ActionRepository.h"
#include "commonui/utilsOrvena.h"
#include "console/ITouchWnd.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "console/TouchPanel.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/GuiMessagePump.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/kvzPath.h"
#include "widgets/StyleRepository.h"

#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

// The window the panels of a test lie on: a plain colour, so that what lies
// beneath a panel is known.
class TouchHost : public ITouchWnd {
public:
    static constexpr COLORREF kColour = RGB(0, 160, 0);

    TouchHost()
    {
        qtTestApp();
        CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0);
        runQtUntil([&] { return m_painted; });
    }
    COLORREF GetBkColor() const override { return kColour; }

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        dc.FillSolidRect(CRect(0, 0, 1024, 768), kColour);
        m_painted = true;
    }

private:
    bool m_painted = false;
};

// Posted messages are handled as Qt's loop runs. One pump for the whole
// program: a pump that goes takes the queue's wake-up with it.
inline bool startTouchMessagePump()
{
    qtTestApp();
    static GuiMessagePump pump;
    return true;
}

// What a panel's action signal sent: the parameters tell the gestures apart.
class ActionRecorder {
public:
    explicit ActionRecorder(CTouchPanel& panel)
    {
        m_slot.bind(this, &ActionRecorder::record);
        panel.GetActionSignal().connect(&m_slot);
    }
    std::vector<int> take() { return std::exchange(m_params, {}); }

private:
    void record(const ActionInfo& info) { m_params.push_back(info.action == -1 ? -1 : info.actionParam); }
    cSlot<ActionRecorder, void, const ActionInfo&> m_slot;
    std::vector<int> m_params;
};

// What a GUI control signal sent.
class GuiRecorder {
public:
    struct Call {
        std::wstring name;
        int state;
        bool notify;
        bool operator==(const Call&) const = default;
    };
    explicit GuiRecorder(cSignal<void, const CString&, int, bool>& signal)
    {
        m_slot.bind(this, &GuiRecorder::record);
        signal.connect(&m_slot);
    }
    std::vector<Call> calls;

private:
    void record(const CString& name, int state, bool notify) { calls.push_back({name.str(), state, notify}); }
    cSlot<GuiRecorder, void, const CString&, int, bool> m_slot;
};

// The active suite holds the fixture's actions and styles; the base suite a
// close button icon. Panels come from the fixture's layouts.xml.
class TouchPanelRig : public ::testing::Test {
protected:
    TouchPanelRig()
    {
        qtTestApp();
        platform::ProfileStore::setFolder(scratch.path() / "profile");
        const std::filesystem::path fixtures = kvztest::dataFolder() / "console" / "touch";
        std::filesystem::create_directories(scratch.path() / "Suite");
        std::filesystem::create_directories(scratch.path() / "Base/res");
        for (const char* name : {"ButtonActions.xml", "ButtonStyles.xml"})
            std::filesystem::copy_file(fixtures / name, scratch.path() / "Suite" / name);
        QImage icon(20, 20, QImage::Format_RGB32);
        icon.fill(QColor(255, 0, 255));
        icon.save(QString::fromStdWString(scratch.file("Base/res/close_button.png")));
        kvzPath::setPath(kvzPath::ActiveProtocol, scratch.file("Suite") + L"/");
        kvzPath::setPath(kvzPath::BaseProtocol, scratch.file("Base") + L"/");
        kvzPath::setPath(kvzPath::UserProtocols, scratch.file("User") + L"/");
        ActionRepository::DestroyInstance();
        StyleRepository::DestroyInstance();
        EXPECT_TRUE(m_layouts.open((fixtures / "layouts.xml").wstring(), false));
    }
    ~TouchPanelRig() override
    {
        m_panels.clear();
        CTouchOverlay::destroyInstance();
        CTouchPanel::m_buttonStates.clear();
        ActionRepository::DestroyInstance();
        StyleRepository::DestroyInstance();
        utilsOrvena::SetLayoutLeft(false);
        utilsOrvena::SetFullscreen(false);
        utilsOrvena::SetConsoleType(eConsoleUnknown);
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
    }

    kvzXMLNode element(const wchar_t* name)
    {
        return m_layouts.findElementByAttribute(L"Panel", L"name", name);
    }
    // A panel of the fixture on the host, kept until the test ends.
    template <typename Panel = CTouchPanel>
    Panel& panel(const wchar_t* name)
    {
        auto made = std::make_unique<Panel>();
        Panel& panel = *made;
        panel.serialize(&host, element(name));
        m_panels.emplace_back(made.release());
        return panel;
    }
    CConsole::TouchPanelPtr<>& owning(const CTouchPanel& panel)
    {
        for (auto& owned : m_panels)
            if (owned.get() == &panel)
                return owned;
        throw std::logic_error("not a panel of the rig");
    }
    CTouchButton& button(const CTouchPanel& panel, const wchar_t* name) const
    {
        for (const auto& b : panel.GetButtons())
            if (b->GetName() == CString(name))
                return *b;
        throw std::logic_error("no such button");
    }
    static void click(CTouchButton& button, QPoint at = QPoint(-1, -1))
    {
        QWidget* widget = button.widget();
        if (at.x() < 0)
            at = widget->rect().center();
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
    }
    // The panel's composed picture as the screen shows it.
    QImage grabHost() const { return host.windowWidget()->grab().toImage(); }

    ScratchFolder scratch;
    TouchHost host;
    std::vector<CConsole::TouchPanelPtr<>> m_panels;

private:
    kvzXMLFile m_layouts;
};

// The panel's own pixels: background (what lay beneath, blended) or snapshot.
inline QRgb panelPixel(const std::vector<std::uint8_t>& pixels, int width, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    return qRgb(pixels[at + 2], pixels[at + 1], pixels[at]);
}

inline bool near(QRgb pixel, int r, int g, int b, int tolerance = 3)
{
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
           std::abs(qBlue(pixel) - b) <= tolerance;
}
