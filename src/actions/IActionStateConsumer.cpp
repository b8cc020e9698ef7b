#include "actions/IActionStateConsumer.h"

namespace {

// Emits the channel's last value, and again after the emission if a consumer
// published a different value for the same key meanwhile: the signal refuses
// to run again while it runs, so that value would otherwise never reach the
// consumers. Stops once an emission ends with nothing new.
template <typename Holder, typename Snapshot, typename Emit>
void Deliver(Holder& holder, Snapshot snapshot, Emit emit)
{
    if (holder.m_delivering) {
        holder.m_redeliver = true;
        return;
    }
    struct Delivering {
        Holder& holder;
        explicit Delivering(Holder& h) : holder(h) { holder.m_delivering = true; }
        ~Delivering()
        {
            holder.m_delivering = false;
            holder.m_redeliver = false;
        }
    } delivering(holder);
    // Consumers that keep overriding each other from inside their handlers
    // would otherwise ping-pong for ever; the last value stays stored either way.
    constexpr int kMaxDeliveries = 16;
    for (int round = 0; round < kMaxDeliveries; ++round) {
        auto sent = snapshot();
        holder.m_redeliver = false;
        emit(sent);
        if (!holder.m_redeliver || snapshot() == sent)
            return;
    }
}

} // namespace

IActionStateConsumer::StateChannelMap& IActionStateConsumer::g_mapActionStateSignal()
{
    static StateChannelMap channels;
    return channels;
}

IActionStateConsumer::TextChannelMap& IActionStateConsumer::g_mapActionTextSignal()
{
    static TextChannelMap channels;
    return channels;
}

IActionStateConsumer::IActionStateConsumer()
{
    m_textSlot.bind(this, &IActionStateConsumer::OnActionText);
    m_stateSlot.bind(this, &IActionStateConsumer::OnActionState);
}

void IActionStateConsumer::ActionStateSignal(const ActionStateInfo& key, int state)
{
    if (key.type == ActionStateNone || key.type == ActionStateText)
        return;
    // The map's own copy of the key goes out: the caller's may change while
    // consumers run.
    auto& entry = *g_mapActionStateSignal().try_emplace(key).first;
    const auto& channelKey = entry.first;
    auto& holder = entry.second;
    const bool changed = !holder.m_hasState || holder.m_lastState != state;
    holder.m_lastState = state;
    holder.m_hasState = true;
    if (!changed)
        return;
    Deliver(
        holder, [&holder] { return holder.m_lastState; },
        [&](int sent) { holder.m_signal(channelKey, sent); });
}

void IActionStateConsumer::ActionTextSignal(const ActionStateInfo& key, const std::wstring& label,
                                            const std::wstring& value)
{
    if (key.type != ActionStateText)
        return;
    auto& entry = *g_mapActionTextSignal().try_emplace(key).first;
    const auto& channelKey = entry.first;
    auto& holder = entry.second;
    const bool changed = !holder.m_hasText || holder.m_label != label || holder.m_value != value;
    holder.m_label = label;
    holder.m_value = value;
    holder.m_hasText = true;
    if (!changed)
        return;
    Deliver(
        holder, [&holder] { return std::make_pair(holder.m_label, holder.m_value); },
        [&](const std::pair<std::wstring, std::wstring>& sent) {
            holder.m_signal(channelKey, sent.first, sent.second);
        });
}

void IActionStateConsumer::RegisterActionSignal(const ActionStateInfo& key)
{
    if (key.type == ActionStateText) {
        auto& entry = *g_mapActionTextSignal().try_emplace(key).first;
    const auto& channelKey = entry.first;
    auto& holder = entry.second;
        holder.m_signal.connect(&m_textSlot, true);
        if (holder.m_hasText)
            OnActionText(channelKey, holder.m_label, holder.m_value);
        return;
    }
    auto& entry = *g_mapActionStateSignal().try_emplace(key).first;
    const auto& channelKey = entry.first;
    auto& holder = entry.second;
    holder.m_signal.connect(&m_stateSlot, true);
    if (holder.m_hasState)
        OnActionState(channelKey, holder.m_lastState);
}
