#pragma once

#include "PatientStoreFixture.h"

#include "Patient/IDataConsumer.h"
#include "platform/ChildOutput.h"
#include "platform/gui/GuiMessagePump.h"
#include "platformgui/QtTestApp.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

// A consumer that notes every notice and the thread it came on.
class NoticeLog : public IDataConsumer {
public:
    int OnDataChanged(int count) override
    {
        counts.push_back(count);
        threads.push_back(std::this_thread::get_id());
        return 1;
    }
    std::vector<int> counts;
    std::vector<std::thread::id> threads;
};

// The patient store with the GUI thread's message loop, which brings the
// index's fetch notices.
class IndexTest : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        qtTestApp();
        pump = std::make_unique<GuiMessagePump>();
    }
    void TearDown() override
    {
        CPatientLUT::destroyInstance();
        pump.reset();
        PatientStoreTest::TearDown();
    }

    // What the sqlite3 program prints for the statement on the main index.
    // The tool waits while the store holds the file's lock instead of
    // answering nothing.
    std::string sqlite(const std::string& sql) const
    {
        const auto child = platform::runForOutput(
            "/usr/bin/sqlite3", {"-cmd", ".timeout 10000", (scratch.path() / "patients/index.mdb").string(), sql}, 1 << 20,
            std::chrono::seconds(20));
        return child.output;
    }

    // Runs the query and waits for the fetch's notice, which follows the
    // one that the re-opening gives at once.
    bool queryAndWait(CPatientLUT& table, const CEntity& query, NoticeLog& log)
    {
        const std::size_t before = log.counts.size();
        table.Query(query);
        return runQtUntil([&] { return log.counts.size() >= before + 2 && !table.IsProcessing(); });
    }

    static CEntity queryOf(const std::wstring& pid)
    {
        CEntity query(L"query");
        query.SetValue(L"pid", CEntityValue(pid));
        return query;
    }

    std::unique_ptr<GuiMessagePump> pump;
};
