#pragma once

#include "av/EncoderId.h"
#include "av/MediaTool.h"
#include "platform/ScratchFolder.h"
#include "screendvr/VideoRecorder.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

class RecorderFixture : public ::testing::Test
{
protected:
    QString path(const char* name) const { return QString::fromStdString((m_folder.path() / name).string()); }
    bool exists(const char* name) const { return std::filesystem::exists(m_folder.path() / name); }

    static kvz::VideoRecorder::Options options(const QString& file, const char* codec = "vp8", int fps = 30)
    {
        return kvz::VideoRecorder::Options(QUrl::fromLocalFile(file),
                                           *kvz::av::video::EncoderId::fromCodecName(codec), fps);
    }

    // Hands the picture to the sink every period for the given time.
    static void feed(const kvz::VideoRecorder::Sink& sink, const QImage& image, std::chrono::milliseconds duration,
                     std::chrono::milliseconds period = std::chrono::milliseconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            sink(image);
            std::this_thread::sleep_for(period);
        }
    }

    // Hands the picture to the sink every period until the condition holds;
    // whether it does. The recorder takes a picture at its next tick, however
    // late a busy machine makes it: only a hang reaches the deadline.
    template<class Condition>
    static bool feedUntil(const kvz::VideoRecorder::Sink& sink, const QImage& image, Condition condition,
                          std::chrono::milliseconds period = std::chrono::milliseconds(20))
    {
        return kvztest::eventually(
            [&] {
                if (condition())
                    return true;
                sink(image);
                return false;
            },
            kvztest::kPatience, period);
    }

    // Feeds the picture until the recorder has created the file (with the
    // first picture it encodes).
    bool feedUntilFile(const kvz::VideoRecorder::Sink& sink, const QImage& image, const char* name) const
    {
        return feedUntil(sink, image, [&] { return exists(name); });
    }

    // Whether a thread of this process carries the recorder's worker name.
    static bool workerRunning()
    {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::string name;
            std::getline(std::ifstream(task.path() / "comm"), name);
            if (name == "VideoRecorder")
                return true;
        }
        return false;
    }

    // The worker names itself once it runs, and ends a little after a failure.
    static bool waitForWorker(bool running)
    {
        return kvztest::eventually([&] { return workerRunning() == running; }, kvztest::kPatience,
                                   std::chrono::milliseconds(10));
    }

    ScratchFolder m_folder;
};
