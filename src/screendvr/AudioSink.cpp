#include "screendvr/AudioSink.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>

namespace {

class OutputDeviceSink : public AudioSink
{
public:
    explicit OutputDeviceSink(const QAudioFormat& format)
        : m_device(QAudioDeviceInfo::defaultOutputDevice()), m_format(format),
          m_output(std::make_unique<QAudioOutput>(m_device, format))
    {
    }
    QIODevice* start() override { return m_output->start(); }
    void stop() override { m_output->stop(); }
    bool isFormatSupported() const override { return m_device.isFormatSupported(m_format); }
    QString nearestCodec() const override { return m_device.nearestFormat(m_format).codec(); }

private:
    QAudioDeviceInfo m_device;
    QAudioFormat m_format;
    std::unique_ptr<QAudioOutput> m_output;
};

AudioSink::Factory& installed()
{
    static AudioSink::Factory factory;
    return factory;
}

} // namespace

void AudioSink::setFactory(Factory factory)
{
    installed() = std::move(factory);
}

std::unique_ptr<AudioSink> AudioSink::make(const QAudioFormat& format)
{
    if (installed())
        return installed()(format);
    return std::make_unique<OutputDeviceSink>(format);
}
