#include "platform/PulseSinkVolume.h"

#include <pulse/pulseaudio.h>

namespace platform {

static_assert(PulseSinkVolume::kNormal == PA_VOLUME_NORM);

namespace {

struct PulseSinkReading {
    bool answered = false;
    pa_cvolume volume{};
    bool muted = false;
    int channels = 0;
};

void pulseDefaultSinkName(pa_context*, const pa_server_info* info, void* user)
{
    if (info && info->default_sink_name)
        *static_cast<std::string*>(user) = info->default_sink_name;
}

void pulseSinkReading(pa_context*, const pa_sink_info* info, int eol, void* user)
{
    if (eol != 0 || !info)
        return;
    auto* reading = static_cast<PulseSinkReading*>(user);
    reading->answered = true;
    reading->volume = info->volume;
    reading->muted = info->mute != 0;
    reading->channels = info->channel_map.channels;
}

void pulseSuccess(pa_context*, int success, void* user)
{
    *static_cast<bool*>(user) = success != 0;
}

} // namespace

struct PulseSinkVolume::Connection {
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    std::string sink;

    ~Connection()
    {
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop)
            pa_mainloop_free(loop);
    }

    bool connect()
    {
        loop = pa_mainloop_new();
        if (!loop)
            return false;
        context = pa_context_new(pa_mainloop_get_api(loop), "kestrava-volume");
        if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY)
                return true;
            if (!PA_CONTEXT_IS_GOOD(state) || pa_mainloop_iterate(loop, 1, nullptr) < 0)
                return false;
        }
    }

    // Runs the loop until the operation is done; false when it failed or
    // the connection broke.
    bool wait(pa_operation* operation) const
    {
        if (!operation)
            return false;
        bool good = true;
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            if (pa_mainloop_iterate(loop, 1, nullptr) < 0 || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
                pa_operation_cancel(operation);
                good = false;
                break;
            }
        }
        pa_operation_unref(operation);
        return good;
    }

    bool read(PulseSinkReading& reading) const
    {
        return wait(pa_context_get_sink_info_by_name(context, sink.c_str(), pulseSinkReading, &reading))
            && reading.answered;
    }
};


PulseSinkVolume::PulseSinkVolume() : m_connection(std::make_unique<Connection>())
{
    Connection& connection = *m_connection;
    if (!connection.connect()
        || !connection.wait(pa_context_get_server_info(connection.context, pulseDefaultSinkName, &connection.sink))
        || connection.sink.empty())
        m_connection.reset();
}

PulseSinkVolume::~PulseSinkVolume() = default;

bool PulseSinkVolume::isConnected() const
{
    return m_connection != nullptr;
}

bool PulseSinkVolume::volume(std::uint32_t& value) const
{
    PulseSinkReading reading;
    if (!m_connection || !m_connection->read(reading))
        return false;
    value = pa_cvolume_avg(&reading.volume);
    return true;
}

bool PulseSinkVolume::setVolume(std::uint32_t value)
{
    PulseSinkReading reading;
    if (!m_connection || value > kNormal || !m_connection->read(reading))
        return false;
    pa_cvolume volume;
    pa_cvolume_set(&volume, static_cast<unsigned>(reading.channels), value);
    bool success = false;
    return m_connection->wait(pa_context_set_sink_volume_by_name(m_connection->context, m_connection->sink.c_str(),
                                                                 &volume, pulseSuccess, &success))
        && success;
}

bool PulseSinkVolume::muted(bool& value) const
{
    PulseSinkReading reading;
    if (!m_connection || !m_connection->read(reading))
        return false;
    value = reading.muted;
    return true;
}

bool PulseSinkVolume::setMuted(bool value)
{
    bool success = false;
    return m_connection
        && m_connection->wait(pa_context_set_sink_mute_by_name(m_connection->context, m_connection->sink.c_str(),
                                                               value ? 1 : 0, pulseSuccess, &success))
        && success;
}

} // namespace platform
