#pragma once

// The display collection of the process over displays.xml written into a
// scratch Settings folder, making its B displays on the offscreen parent of
// the B display tests; frames go into real cine blocks and the data-ready
// event is set as the acquisition sets it.

#include "BDisplayFixture.h"

#include "Display/CDisplayCollection.h"
#include "Display/IDisplayCollection.h"
#include "platform/NamedObjects.h"
#include "sysutil/kvzPath.h"
#include "Eventually.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

namespace display_test {

struct LayoutEntry {
    std::string id;
    std::string type = "B";
    bool exists = true;
    CRect rect = CRect(0, 0, kWidth, kHeight);
    int active = 0;
    // A variable of the mode list that "Exists" stands for, instead of a value.
    std::string existsAlias = {};
};

// Counts its calls and the frame counters it saw.
class CountingListener : public IFrameListener {
public:
    void OnNewImageFrameArrive(IDisplay& display) override
    {
        int counter = -1;
        display.GetData(kB, counter);
        std::lock_guard lock(m_mutex);
        ++calls;
        seen.push_back(&display);
        m_changed.notify_all();
    }
    int count()
    {
        std::lock_guard lock(m_mutex);
        return calls;
    }
    // True once at least n calls came.
    bool waitFor(int n, int milliseconds = kvztest::kPatienceMs)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return calls >= n; });
    }

    int calls = 0;
    std::vector<IDisplay*> seen;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

class CollectionTest : public BDisplayTest {
protected:
    void SetUp() override
    {
        BDisplayTest::SetUp();
        CDisplay::m_modevariables = &layoutModes;
        setExists("second exists", true);
        kvzPath::setPath(1, settings.path().wstring());
        collection = CDisplayCollection::GetInstance();
        ASSERT_NE(collection, nullptr);
    }
    void TearDown() override
    {
        collection->Terminate();
        CDisplayCollection::DestroyInstance();
        kvzPath::setPath(1, L"");
        BDisplayTest::TearDown();
    }

    std::string describe(const LayoutEntry& entry) const
    {
        std::ostringstream xml;
        auto text = [](const std::wstring& w) { return std::string(w.begin(), w.end()); };
        xml << "<display id=\"" << entry.id << "\" name=\"" << entry.id << "\" type=\"" << entry.type
            << "\"><variables>\n"
            << "<variable id=\"Display Rectangle\" type=\"rectangle\" value=\""
            << text(URect(entry.rect.left, entry.rect.top, entry.rect.right, entry.rect.bottom).ToString())
            << "\"/>\n"
            << (entry.existsAlias.empty()
                    ? std::string("<variable id=\"Exists\" type=\"boolean\" value=\"") +
                          (entry.exists ? "true" : "false") + "\"/>\n"
                    : "<variable id=\"Exists\" type=\"boolean.alias\" source=\"imaging\" value=\"" +
                          entry.existsAlias + "\"/>\n")
            << "<variable id=\"Active\" type=\"integer\" value=\"" << entry.active << "\"/>\n"
            << "<variable id=\"Frozen State\" type=\"integer\" value=\"0\"/>\n"
            << "<variable id=\"B Image Rect\" type=\"rectangle\" value=\"" << text(URect(setup.prms.m_imageRect).ToString())
            << "\"/>\n"
            << "<variable id=\"Origin\" type=\"point\" value=\"" << text(UPoint(setup.prms.m_origin).ToString()) << "\"/>\n"
            << "<variable id=\"Microns\" type=\"point\" value=\"" << text(UPoint(setup.prms.m_microns).ToString())
            << "\"/>\n";
        const std::pair<const char*, int> ints[] = {
            {"B Sampling Freq", 1250000},      {"B RF Decimation", kDecimation},
            {"iqFilterTapSize", 16},           {"Cutoff Frequency", 25},
            {"Top Frequency", int(kCarrier)},  {"Bottom Frequency", int(kCarrier)},
            {"TGC Digital Gain Range in dB", 20}, {"New Reject Level", 20},
            {"DynRange 1", 70},                {"B IQ Fast Processing", 1},
            {"Gamma", 100},                    {"Map Center", 128},
            // No "B User TGC" here: its sliders read as all at the bottom, which
            // the default sensitivity would turn into the whole gain taken away.
            {"User TGC Sensitivity", 0},
        };
        for (const auto& [id, value] : ints)
            xml << "<variable id=\"" << id << "\" type=\"integer\" value=\"" << value << "\"/>\n";
        xml << "</variables></display>\n";
        return xml.str();
    }
    void writeLayout(const std::vector<LayoutEntry>& entries)
    {
        std::string xml = "<displays>\n";
        for (const LayoutEntry& entry : entries)
            xml += describe(entry);
        settings.write("displays.xml", xml + "</displays>\n");
    }
    void initialize(const std::vector<LayoutEntry>& entries)
    {
        writeLayout(entries);
        collection->Initialize();
    }
    bool create(bool removeCine = false) { return collection->Create(layoutModes, &parent, removeCine); }
    void setExists(const char* alias, bool exists)
    {
        auto* variable = VariableCast<bool>(layoutModes.FindVariable(alias, true), VARTYPE_BOOLEAN);
        ASSERT_NE(variable, nullptr);
        VariableChangeSet changed;
        variable->SetValue(exists, changed);
    }

    // A cine ring of RF frames for each display of the layout.
    void attachRings()
    {
        rings.clear();
        for (int i = 0; i < collection->GetSize(); ++i) {
            rings.push_back(std::make_unique<CineRing>(24, static_cast<unsigned>(rfLength() * 2),
                                                       static_cast<unsigned>(lines())));
            collection->GetAt(i)->AddCineBlock(udtRF, &rings.back()->block);
        }
    }
    // A frame into every ring, leaving the threads asleep.
    void writeFrames(short id)
    {
        const auto frame = echoes({{lines() / 2, 40}});
        for (auto& ring : rings)
            ring->write(frame.data(), id);
    }
    // What the acquisition does: the frames, then data-ready.
    void acquire(short id)
    {
        writeFrames(id);
        platform::named::setEvent(CDisplayCollection::GetDataReadyEventHandle());
    }
    // Waits until the drawing thread has run n passes in all.
    bool waitForDraws(std::uint64_t n, int milliseconds = kvztest::kPatienceMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (collection->GetDrawPassCount() < n) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The mode list the displays read: the fixture's, with what a layout switches.
    Modes layoutModes{R"(<variable id="second exists" type="boolean"/>)"};
    ScratchFolder settings;
    CDisplayCollection* collection = nullptr;
    std::vector<std::unique_ptr<CineRing>> rings;
};

} // namespace display_test

namespace display_test {

// A listener that holds the processing pass open until released.
class GateListener : public IFrameListener {
public:
    void OnNewImageFrameArrive(IDisplay&) override
    {
        std::unique_lock lock(m_mutex);
        entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return released; });
        left = true;
    }
    bool waitEntered()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kvztest::kPatience, [this] { return entered; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        released = true;
        m_changed.notify_all();
    }
    bool hasLeft()
    {
        std::lock_guard lock(m_mutex);
        return left;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool entered = false;
    bool released = false;
    bool left = false;
};

} // namespace display_test
