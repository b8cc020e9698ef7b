#include "Strategy/StrategyCollection.h"

#include "Strategy/StrategyFactory.h"

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"

#include <iterator>

namespace {

constexpr const char* kCollectionSource = "src/Strategy/StrategyCollection";
constexpr ActionType kStrategyActions = ActionType(8);
constexpr StrategyCommand kEndCommand = StrategyCommand(36);

constexpr StrategyCommandEntry row(int command, int type, int action)
{
    return {StrategyCommand(command), StrategyType(type), action, 0};
}

} // namespace

// Command 15 has no row: no kind carries it out.
const StrategyCommandEntry StrategyCollection::g_strategyCommandList[] = {
    row(0, 3, 0),   row(1, 3, 1),   row(2, 7, 0),   row(3, 7, 1),   row(4, 7, 2),   row(5, 7, 3),
    row(6, 6, 1),   row(7, 6, 0),   row(8, 2, 0),   row(9, 12, 0),  row(10, 12, 1), row(11, 12, 2),
    row(12, 12, 3), row(13, 13, 0), row(14, 13, 1), row(16, 13, 2), row(17, 13, 3), row(18, 13, 4),
    row(19, 13, 5), row(20, 13, 6), row(21, 13, 9), row(22, 15, 0), row(23, 16, 0), row(24, 16, 1),
    row(25, 16, 2), row(26, 16, 3), row(27, 16, 4), row(28, 18, 2), row(29, 18, 3), row(30, 18, 4),
    row(31, 18, 5), row(32, 18, 6), row(33, 18, 7), row(34, 18, 0), row(35, 18, 1), row(36, 20, 0),
};

StrategyCollection::StrategyCollection() : IActionHandler(kStrategyActions)
{
    for (const StrategyCommandEntry* entry = g_strategyCommandList; entry->command != kEndCommand; ++entry)
        m_commands[entry->command] = entry;
}

StrategyCollection::~StrategyCollection()
{
    RemoveAll();
}

void StrategyCollection::Initialize(const Collections& collections)
{
    RemoveAll();
    CAssignedVariableCollection::SourceMap sources(collections.begin(), collections.end());
    const std::wstring path = kvzPath::getPath(kvzPath::Settings, L"strategies.xml");
    kvzXMLFile file;
    if (!file.open(path, true)) {
        // Without the table the scanner runs with no strategy at all.
        kvzLogger::kvzLogHelper(kCollectionSource, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Cannot read the strategy table %s: missing or not well-formed XML", path.c_str());
        return;
    }
    for (kvzXMLNode node = file.getRootElement().getFirstChild(); node.isValid(); ++node) {
        auto definition = std::make_unique<StrategyDefinition>();
        // An entry of an unknown kind stays, with no strategy made for it.
        definition->info.Load(node);
        definition->variables.Initialize(node, sources);
        m_definitions.push_back(std::move(definition));
    }
}

bool StrategyCollection::Create()
{
    std::map<std::string, std::unique_ptr<Strategy>> previous;
    for (std::unique_ptr<Strategy>& strategy : m_strategies)
        previous[strategy->GetInfo().id] = std::move(strategy);
    m_strategies.clear();
    m_byType.clear();
    m_byId.clear();

    VariableChangeSet changed;
    for (const std::unique_ptr<StrategyDefinition>& definition : m_definitions) {
        const CVariable<bool>* exists = definition->variables.ReadBoolean("Exists");
        if (!exists || !exists->GetValue())
            continue;
        auto kept = previous.find(definition->info.id);
        if (kept != previous.end()) {
            std::unique_ptr<Strategy> strategy = std::move(kept->second);
            previous.erase(kept);
            AddStrategy(std::move(strategy), changed);
            continue;
        }
        std::unique_ptr<Strategy> strategy = StrategyFactory::CreateType(definition->info.type);
        if (!strategy)
            continue;
        strategy->Create(definition->info, &definition->variables);
        if (definition->variables.NeedsPermissions()) {
            std::vector<varAssignments> permissions;
            strategy->GetVariablesToAssign(permissions);
            definition->variables.SetPermissions(permissions);
        }
        AddStrategy(std::move(strategy), changed);
    }
    UpdateAssigned(changed);
    // Only now: the passes above may still have run them.
    previous.clear();
    return true;
}

void StrategyCollection::AddStrategy(std::unique_ptr<Strategy> strategy, VariableChangeSet& changed)
{
    Strategy* added = strategy.get();
    m_strategies.push_back(std::move(strategy));
    m_byType.emplace(added->GetInfo().type, added);
    m_byId.emplace(added->GetInfo().id, added);
    added->UpdateAll(changed);
}

void StrategyCollection::UpdateAssigned(VariableChangeSet& changed) const
{
    VariableChangeSet pending = changed;
    int passes = 0;
    while (!pending.empty()) {
        std::set<Strategy*> done;
        VariableChangeSet changedInPass;
        for (const std::unique_ptr<Strategy>& strategy : m_strategies)
            strategy->UpdateIfAssigned(pending, done, changedInPass);
        pending.clear();
        for (const CVariableBase* variable : changedInPass) {
            if (changed.insert(variable).second)
                pending.insert(variable);
        }
        if (++passes > kMaxExtraPasses)
            break;
    }
}

void StrategyCollection::DoCommand(StrategyCommand command, int value, int repeat) const
{
    auto found = m_commands.find(command);
    if (found == m_commands.end())
        return;
    const StrategyCommandEntry& entry = *found->second;
    repeat = std::max(repeat, 1);
    unsigned index = 0;
    while (Strategy* strategy = FindByType(entry.type, index)) {
        bool handled = false;
        for (int i = 0; i < repeat; ++i)
            handled = strategy->DoAction(entry.action, value) || handled;
        if (handled && !entry.broadcast)
            return;
    }
}

void StrategyCollection::HandleAction(int action, int value, int count)
{
    DoCommand(StrategyCommand(action), value, count);
}

Strategy* StrategyCollection::FindByType(StrategyType type, unsigned& index) const
{
    const unsigned wanted = index++;
    auto [first, last] = m_byType.equal_range(type);
    if (static_cast<std::size_t>(std::distance(first, last)) <= wanted)
        return nullptr;
    return std::next(first, wanted)->second;
}

Strategy* StrategyCollection::FindByID(const std::string& id) const
{
    auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second;
}

void StrategyCollection::RemoveAll()
{
    // In creation order, before the entries whose variables they use.
    for (std::unique_ptr<Strategy>& strategy : m_strategies)
        strategy.reset();
    m_strategies.clear();
    m_byType.clear();
    m_byId.clear();
    m_definitions.clear();
}
