#pragma once

#include "StrategyTestSupport.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "simulators/PciSimulatedKit.h"
#include "sysutil/KvzProbe.h"
#include "variables/CVariableListener.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace strategy_test {

using Vars = std::vector<StrategyFolders::Var>;
using Bindings = std::vector<std::pair<std::string, std::string>>;

// The worked line: 512 B samples at 20 MHz; a 1000 µm sample volume at
// 20000 µm, fired in 5 MHz bursts of at most 15 cycles.
inline Vars LineVariables()
{
    return {{"B Image Rect", "rectangle", "[R] 0, 512, 0, 127"},
            {"B Sampling Freq", "integer", "20000000"},
            {"B tempo delay zero value", "integer", "0"},
            {"Accumulator", "integer", "1"},
            {"B Sound Velocity", "integer", "1540"},
            {"PW SV Start", "integer", "20000"},
            {"PW SV Size", "integer", "1000"},
            {"PW Decimation", "integer", "1"},
            {"PW Tx Freq", "integer", "5000000"},
            {"PW Max Pulses", "integer", "15"}};
}

// The variables with some values replaced; every id given must be there.
inline Vars With(Vars vars, const std::map<std::string, std::string>& values)
{
    size_t found = 0;
    for (StrategyFolders::Var& var : vars) {
        const auto value = values.find(var.id);
        if (value != values.end()) {
            var.value = value->second;
            ++found;
        }
    }
    EXPECT_EQ(found, values.size());
    return vars;
}

inline Vars operator+(Vars first, const Vars& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Allowed values as single-value ranges, stepped through in the order
// given; period lists run from long to short.
inline std::string Allowed(const std::vector<int>& values)
{
    std::string ranges;
    for (const int value : values)
        ranges += "<range start=\"" + std::to_string(value) + "\"/>";
    return ranges;
}

// Binds each variable under its own id.
inline Bindings SameNames(const Vars& vars)
{
    static const std::map<std::string, std::string> kMarks{{"boolean", "b:"}, {"point", "p:"}, {"rectangle", "r:"}};
    Bindings bindings;
    for (const StrategyFolders::Var& var : vars) {
        const auto mark = kMarks.find(var.type);
        bindings.emplace_back(var.id, (mark == kMarks.end() ? "" : mark->second) + var.id);
    }
    return bindings;
}

// A collection made from one strategy entry of a kind over shared
// variables; created only when the test says so.
class OneKind {
public:
    OneKind(const std::string& kind, const Vars& vars, const Bindings& bindings)
        : m_type(StrategyInfo::StringToType(std::wstring(kind.begin(), kind.end()).c_str()))
    {
        folders.LoadVariables(vars);
        folders.WriteTable(Table({Entry(kind, "k", bindings)}));
        collection.Initialize(folders.Collections());
    }
    OneKind(const std::string& kind, const Vars& vars) : OneKind(kind, vars, SameNames(vars)) {}

    void Create() { collection.Create(); }
    Strategy& strategy() const
    {
        unsigned index = 0;
        Strategy* found = collection.FindByType(m_type, index);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // What the host does with a posted change of the variable.
    void Changed(const char* id)
    {
        VariableChangeSet changed{folders.Find(id)};
        collection.UpdateAssigned(changed);
    }

    StrategyFolders folders;
    StrategyCollection collection;

private:
    StrategyType m_type;
};

// The ids of the watched variables, in the order their changes were
// announced to listeners.
class ChangeLog {
public:
    ChangeLog(const StrategyFolders& folders, std::initializer_list<const char*> ids)
    {
        for (const char* id : ids) {
            m_watches.push_back(std::make_unique<Watch>(id, log));
            m_watches.back()->ListenTo(folders.Find(id));
        }
    }
    ChangeLog(const ChangeLog&) = delete;
    ChangeLog& operator=(const ChangeLog&) = delete;

    std::vector<std::string> log;

private:
    class Watch : public CVariableListener {
    public:
        Watch(std::string id, std::vector<std::string>& log) : m_id(std::move(id)), m_log(log) {}
        void OnVariableChanged(VariableChangeSet&) override { m_log.push_back(m_id); }

    private:
        std::string m_id;
        std::vector<std::string>& m_log;
    };
    std::vector<std::unique_ptr<Watch>> m_watches;
};

// The driver over the simulated board while it lives: a minimum line
// duration of 978 ticks.
class SimulatedDriver {
public:
    SimulatedDriver()
    {
        KvzDriverFactory::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0);
        EXPECT_NE(KvzDriverFactory::newDriver(2), nullptr);
    }
    ~SimulatedDriver() { KvzDriverFactory::destroyInstance(); }
    SimulatedDriver(const SimulatedDriver&) = delete;
    SimulatedDriver& operator=(const SimulatedDriver&) = delete;
};

// The current probe while it lives, with a minimum line duration in µs;
// none at all for 0.
class ProbeMinimum {
public:
    explicit ProbeMinimum(int microseconds)
    {
        m_probe.m_minLineDuration = microseconds;
        VariableReader::m_probe = microseconds > 0 ? &m_probe : nullptr;
    }
    ~ProbeMinimum() { VariableReader::m_probe = nullptr; }
    ProbeMinimum(const ProbeMinimum&) = delete;
    ProbeMinimum& operator=(const ProbeMinimum&) = delete;

private:
    KvzProbe m_probe;
};

} // namespace strategy_test
