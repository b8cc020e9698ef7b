#pragma once

// The system's signal and slot templates. A signal calls every slot connected
// to it, one after the other, on the caller's thread; a slot calls one member
// function of one object. Both carry a name, an optional minimum interval
// between calls and a guard against being called again while a call runs.
//
// Every library that uses them includes this header and instantiates the
// templates itself; nothing here needs the actions library at run time.
//
// Not synchronised: each signal and slot is used from one thread at a time.
// An owner must not destroy a signal or slot while one of its calls runs.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace cPreProcessor {
// Fills the argument positions a signature does not use; only ever passed as
// a pointer, and never by callers.
struct unusable {};
} // namespace cPreProcessor

namespace sigslot_detail {

// What the templates hold where the result type is void.
struct NoResult {};

template <typename R>
using Stored = std::conditional_t<std::is_void_v<R>, NoResult, R>;

template <typename R>
R asResult([[maybe_unused]] const Stored<R>& value)
{
    if constexpr (std::is_void_v<R>)
        return;
    else
        return value;
}

// Milliseconds since 1 January 1970, to the millisecond.
inline double systemMilliseconds()
{
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace sigslot_detail

template <typename R, typename A1 = cPreProcessor::unusable*, typename A2 = cPreProcessor::unusable*,
          typename A3 = cPreProcessor::unusable*, typename A4 = cPreProcessor::unusable*,
          typename A5 = cPreProcessor::unusable*>
class cSigSlotBase {
public:
    using Result = sigslot_detail::Stored<R>;
    using Peers = std::vector<cSigSlotBase*>;
    // A source of the current time in milliseconds since 1970.
    using TimeSource = double (*)();

    cSigSlotBase(const cSigSlotBase&) = delete;
    cSigSlotBase& operator=(const cSigSlotBase&) = delete;

    virtual bool isValid() const { return true; }

    virtual R operator()(A1, A2, A3, A4, A5) = 0;
    virtual R operator()(A1, A2, A3, A4) = 0;
    virtual R operator()(A1, A2, A3) = 0;
    virtual R operator()(A1, A2) = 0;
    virtual R operator()(A1) = 0;
    virtual R operator()() = 0;

    // Links the two both ways. Refused (silently) for a null or identical
    // object, two of the same kind, or either side not valid.
    void connect(cSigSlotBase* other, bool atBack = true)
    {
        if (!other || other == this || other->m_kind == m_kind)
            return;
        if (!other->isValid() || !isValid())
            return;
        other->addPeer(this, atBack);
        addPeer(other, atBack);
    }

    void addPeer(cSigSlotBase* peer, bool atBack)
    {
        if (findPeer(peer) != m_peers.end())
            return;
        m_peers.insert(atBack ? m_peers.end() : m_peers.begin(), peer);
    }

    typename Peers::iterator findPeer(cSigSlotBase* peer)
    {
        for (auto it = m_peers.begin(); it != m_peers.end(); ++it)
            if (*it == peer)
                return it;
        return m_peers.end();
    }

    // This side only; the peer still lists this object.
    void removePeer(cSigSlotBase* peer)
    {
        auto it = findPeer(peer);
        if (it != m_peers.end())
            m_peers.erase(it);
    }

    void disconnectAll()
    {
        for (cSigSlotBase* peer : m_peers)
            peer->removePeer(this);
        m_peers.clear();
    }

    // Calls closer together than minInterval milliseconds are refused with
    // throttledResult; every attempt restarts the interval. 0 switches it off.
    void setMinInterval(uint32_t minInterval, Result throttledResult = Result())
    {
        m_minInterval = minInterval;
        m_throttledResult = std::move(throttledResult);
    }

    // null restores the system clock.
    void setTimeSource(TimeSource source) { m_now = source ? source : &sigslot_detail::systemMilliseconds; }

    const Peers& peers() const { return m_peers; }
    const char* name() const { return m_name; }
    bool isSignal() const { return m_kind == 1; }

protected:
    cSigSlotBase(int kind, const char* name, Result reentryResult)
        : m_kind(kind), m_name(name), m_reentryResult(std::move(reentryResult))
    {
    }

    // Not virtual: nothing is destroyed through the base.
    ~cSigSlotBase() { disconnectAll(); }

    // Why a call is refused before it starts, if it is.
    enum class Admission { Pass, Reentered, Throttled };

    Admission admit()
    {
        if (m_running)
            return Admission::Reentered;
        if (m_minInterval == 0)
            return Admission::Pass;
        const double now = m_now();
        const double threshold = m_minInterval + m_lastAttempt;
        m_lastAttempt = now;
        return now < threshold ? Admission::Throttled : Admission::Pass;
    }

    R refusal(Admission why) const
    {
        return sigslot_detail::asResult<R>(why == Admission::Reentered ? m_reentryResult : m_throttledResult);
    }

    // Holds m_running for one call, also when the call throws.
    class RunningScope {
    public:
        explicit RunningScope(cSigSlotBase& owner) : m_owner(owner) { m_owner.m_running = true; }
        ~RunningScope() { m_owner.m_running = false; }
        RunningScope(const RunningScope&) = delete;
        RunningScope& operator=(const RunningScope&) = delete;

    private:
        cSigSlotBase& m_owner;
    };

    Peers m_peers;
    int m_kind;
    const char* m_name;
    uint32_t m_minInterval = 0;
    Result m_throttledResult{};
    double m_lastAttempt = 0;
    bool m_running = false;
    Result m_reentryResult;
    TimeSource m_now = &sigslot_detail::systemMilliseconds;
};

template <typename R, typename A1 = cPreProcessor::unusable*, typename A2 = cPreProcessor::unusable*,
          typename A3 = cPreProcessor::unusable*, typename A4 = cPreProcessor::unusable*,
          typename A5 = cPreProcessor::unusable*>
class cSignal : public cSigSlotBase<R, A1, A2, A3, A4, A5> {
    using Base = cSigSlotBase<R, A1, A2, A3, A4, A5>;

public:
    using Result = typename Base::Result;
    // Folds one slot's result into the accumulated one; false stops the emission.
    using Combiner = bool (*)(Result* accumulated, Result one);

    explicit cSignal(Result reentryResult = Result(), const char* name = "NoName-Signal")
        : Base(1, name, std::move(reentryResult))
    {
    }

    bool isValid() const override { return true; }

    R operator()(A1 a1, A2 a2, A3 a3, A4 a4, A5 a5) override
    {
        return callSlots([&](Base& slot) { return slot(a1, a2, a3, a4, a5); });
    }
    R operator()(A1 a1, A2 a2, A3 a3, A4 a4) override
    {
        return callSlots([&](Base& slot) { return slot(a1, a2, a3, a4); });
    }
    R operator()(A1 a1, A2 a2, A3 a3) override
    {
        return callSlots([&](Base& slot) { return slot(a1, a2, a3); });
    }
    R operator()(A1 a1, A2 a2) override
    {
        return callSlots([&](Base& slot) { return slot(a1, a2); });
    }
    R operator()(A1 a1) override
    {
        return callSlots([&](Base& slot) { return slot(a1); });
    }
    R operator()() override
    {
        return callSlots([&](Base& slot) { return slot(); });
    }

    static bool defaultCombiner(Result*, Result) { return true; }

    Result m_result{};
    Combiner m_combiner = &defaultCombiner;

private:
    // Not named emit: Qt defines that word as an empty macro.
    // The peers are walked by position and their number re-read on every
    // step, so a slot connected at the back during the emission is reached.
    template <typename Call>
    R callSlots(Call&& call)
    {
        const auto admission = this->admit();
        if (admission != Base::Admission::Pass)
            return this->refusal(admission);
        Result accumulated = m_result;
        typename Base::RunningScope running(*this);
        for (std::size_t i = 0; i < this->m_peers.size(); ++i) {
            if (!m_combiner(&accumulated, callOne(call, *this->m_peers[i])))
                break;
        }
        return sigslot_detail::asResult<R>(accumulated);
    }

    template <typename Call>
    static Result callOne(Call& call, Base& slot)
    {
        if constexpr (std::is_void_v<R>) {
            call(slot);
            return Result();
        } else {
            return call(slot);
        }
    }
};

template <typename T, typename R, typename A1 = cPreProcessor::unusable*, typename A2 = cPreProcessor::unusable*,
          typename A3 = cPreProcessor::unusable*, typename A4 = cPreProcessor::unusable*,
          typename A5 = cPreProcessor::unusable*>
class cSlot : public cSigSlotBase<R, A1, A2, A3, A4, A5> {
    using Base = cSigSlotBase<R, A1, A2, A3, A4, A5>;

public:
    using Result = typename Base::Result;
    using Function0 = R (T::*)();
    using Function1 = R (T::*)(A1);
    using Function2 = R (T::*)(A1, A2);
    using Function3 = R (T::*)(A1, A2, A3);
    using Function4 = R (T::*)(A1, A2, A3, A4);
    using Function5 = R (T::*)(A1, A2, A3, A4, A5);

    explicit cSlot(Result reentryResult = Result()) : Base(0, "Uninitialized-Slot", std::move(reentryResult)) {}

    void bind(T* object, Function0 function, const char* name = "NoName-Slot") { store(object, function, name); }
    void bind(T* object, Function1 function, const char* name = "NoName-Slot") { store(object, function, name); }
    void bind(T* object, Function2 function, const char* name = "NoName-Slot") { store(object, function, name); }
    void bind(T* object, Function3 function, const char* name = "NoName-Slot") { store(object, function, name); }
    void bind(T* object, Function4 function, const char* name = "NoName-Slot") { store(object, function, name); }
    void bind(T* object, Function5 function, const char* name = "NoName-Slot") { store(object, function, name); }

    bool isValid() const override { return m_object && hasFunction(); }

    R operator()(A1 a1, A2 a2, A3 a3, A4 a4, A5 a5) override { return invoke<5>(a1, a2, a3, a4, a5); }
    R operator()(A1 a1, A2 a2, A3 a3, A4 a4) override { return invoke<4>(a1, a2, a3, a4); }
    R operator()(A1 a1, A2 a2, A3 a3) override { return invoke<3>(a1, a2, a3); }
    R operator()(A1 a1, A2 a2) override { return invoke<2>(a1, a2); }
    R operator()(A1 a1) override { return invoke<1>(a1); }
    R operator()() override { return invoke<0>(); }

    int arity() const { return m_arity; }

private:
    // Index 0 is the unbound state; index N + 1 holds a function of N arguments.
    using Function = std::variant<std::monostate, Function0, Function1, Function2, Function3, Function4, Function5>;

    template <typename F>
    void store(T* object, F function, const char* name)
    {
        m_object = object;
        m_function = function;
        m_arity = static_cast<int>(m_function.index()) - 1;
        if (object && function)
            this->m_name = name;
    }

    bool hasFunction() const
    {
        return std::visit(
            [](auto f) {
                if constexpr (std::is_same_v<decltype(f), std::monostate>)
                    return false;
                else
                    return f != nullptr;
            },
            m_function);
    }

    // A call whose number of arguments differs from the bound function's is
    // not an error: it yields the empty result.
    template <int N, typename... Args>
    R invoke(Args&&... args)
    {
        const auto admission = this->admit();
        if (admission != Base::Admission::Pass)
            return this->refusal(admission);
        typename Base::RunningScope running(*this);
        if (!m_object || m_arity != N)
            return sigslot_detail::asResult<R>(Result());
        const auto function = std::get<N + 1>(m_function);
        if (!function)
            return sigslot_detail::asResult<R>(Result());
        return (m_object->*function)(std::forward<Args>(args)...);
    }

    T* m_object = nullptr;
    Function m_function;
    int m_arity = 0;
};
