#pragma once

// Test clips made with ffmpeg's generated sources, and the Qt debug lines
// the av layer writes while a test runs.

#include "av/MediaTool.h"

#include <QProcess>
#include "platform/ScratchFolder.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <mutex>

namespace clips {

// A clip in folder, made from the generated sources. Video: testsrc at the
// rate; audio (when channels > 0): a sine at 44.1 kHz.
inline QString make(const ScratchFolder& folder, const QString& name, const QString& rate, double seconds,
                    const QStringList& codec, int channels = 0)
{
    const QString file = QString::fromStdString((folder.path() / name.toStdString()).string());
    const QString length = QString::number(seconds);
    QStringList arguments{"-y", "-v", "error", "-f", "lavfi", "-i",
                          QStringLiteral("testsrc=size=64x48:rate=%1:duration=%2").arg(rate, length)};
    if (channels > 0)
        arguments << "-f" << "lavfi" << "-i" << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(length)
                  << "-ac" << QString::number(channels) << "-c:a" << "pcm_s16le";
    arguments << codec << file;
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return file;
}

// Collects the debug lines written while it lives, from any thread.
class DebugLines
{
public:
    DebugLines()
    {
        instance() = this;
        m_previous = qInstallMessageHandler(&DebugLines::handle);
    }
    ~DebugLines()
    {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    bool contains(const QString& text) const
    {
        return indexOf(text) >= 0;
    }
    int indexOf(const QString& text) const
    {
        const QStringList all = lines();
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].contains(text))
                return i;
        }
        return -1;
    }

private:
    static DebugLines*& instance()
    {
        static DebugLines* current = nullptr;
        return current;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (DebugLines* self = instance()) {
            std::lock_guard lock(self->m_mutex);
            self->m_lines.append(message);
        }
    }

    mutable std::mutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace clips
