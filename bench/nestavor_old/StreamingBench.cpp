// The data stream of the research streaming client: the test host streams
// frames over loopback to a connected client whose data callback counts
// them; frames of 1 MiB and of 1024 × 768 × 4 bytes (a screen frame), and
// the shared-memory path with the screen frame, where only the 20-byte
// headers travel and each frame is copied out of the mapping. The reference
// is a plain loopback copy of the same bytes: blocking send, blocking recv
// into one buffer. Prints frames/s and MB/s of each and ours over the
// reference. Goal: at 1 MiB at least half the plain copy's MB/s, and at
// least 100 screen frames/s on both paths.

#include "SharedMemoryFixture.h"
#include "TestHost.h"

#include "nestavor_old/streamClient.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace
{
constexpr std::size_t kMiB = 1 << 20;
constexpr std::size_t kScreen = 1024 * 768 * 4;
// Frames per iteration. Rates must therefore multiply the iterations by this number; a batch
// carries 32 MiB of 1 MiB frames or 96 MiB of screen frames.
constexpr int kBatch = 32;

// Shared by all runs and not reset between them, so a waiter has to work with a target relative to
// the current count.
std::atomic<long> framesSeen{0};

bool countFrame(const void* data, int, int, bool, int)
{
    // Calls without data are not counted. Relaxed order is enough because the waiting thread reads
    // nothing but the number itself.
    if (data)
        framesSeen.fetch_add(1, std::memory_order_relaxed);
    return true;
}

Bytes batchOf(std::size_t frameBytes, bool headersOnly)
{
    Bytes batch;
    for (int i = 0; i < kBatch; ++i)
    {
        // The header announces the full frame size even when no payload follows, as on the
        // shared-memory path, where 32 headers of 20 bytes make a batch of 640 bytes.
        const Bytes m = packData(1, 1, static_cast<std::int32_t>(frameBytes), 0, i, headersOnly ? 0 : frameBytes);
        batch.insert(batch.end(), m.begin(), m.end());
    }
    return batch;
}

// A host and a client connected to it.
struct StreamRig
{
    StreamRig()
    {
        // Port base and callback are set before connecting, so the client reaches this host and
        // the first frame already finds its counter.
        client.setMessaging(false);
        client.setPortBase(host.portBase());
        client.setCallback(countFrame);
        if (!client.connect("127.0.0.1", CONNECTION_COMM) || !client.connect("127.0.0.1", CONNECTION_DATA) ||
            !host.waitConnected(1))
            throw std::runtime_error("no connection to the test host");
    }
    // Declared before the client: the host exists when its port base is read, and the client is
    // destroyed first.
    TestHost host;
    streamClient client;
};

void streamFrames(benchmark::State& state, std::size_t frameBytes, bool sharedMemory)
{
    StreamRig rig;
    std::unique_ptr<HostSharedMemory> shm;
    if (sharedMemory)
    {
        shm = std::make_unique<HostSharedMemory>(frameBytes, "-bench");
        // The name has to be in place before setShared(true) is called.
        rig.client.parser().setSharedMemoryName(shm->name());
        if (!shm->ready() || !rig.client.parser().setShared(true))
        {
            state.SkipWithError("no shared memory");
            return;
        }
    }
    const Bytes batch = batchOf(frameBytes, sharedMemory);
    for (auto _ : state)
    {
        // The target is taken before sending, since frames may be counted while send is still
        // running. With 64 seen so far the loop waits for 96; reading the count afterwards would
        // set the target too high and the wait would not end.
        const long target = framesSeen.load() + kBatch;
        rig.host.send(1, batch);
        while (framesSeen.load(std::memory_order_relaxed) < target)
            std::this_thread::yield();
    }
    const double frames = static_cast<double>(state.iterations()) * kBatch;
    // Counts frame payload without headers. The shared-memory path is credited with the full frame
    // size too, which keeps its MB/s comparable with the plain copy.
    state.SetBytesProcessed(static_cast<std::int64_t>(frames * static_cast<double>(frameBytes)));
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

// A blocking loopback connection, the plain copy.
void plainCopy(benchmark::State& state, std::size_t frameBytes)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address is 0, so bind picks a free one; getsockname then writes it
    // back into the address that connect uses.
    socklen_t length = sizeof at;
    ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
    const int sender = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(sender, reinterpret_cast<sockaddr*>(&at), sizeof at);
    // One thread can do both ends: the kernel completes the connection into the listener's queue,
    // and accept then takes it from there.
    const int receiver = ::accept(listener, nullptr, nullptr);
    const Bytes batch = batchOf(frameBytes, false);
    std::vector<std::uint8_t> buffer(4 * kMiB);
    for (auto _ : state)
    {
        // Sending needs its own thread: a batch of 32 MiB or more exceeds what the socket buffers
        // normally hold, so a blocking send would stall with nobody receiving. The loop is there
        // because send may take just part of the data.
        std::thread send([&] {
            for (std::size_t done = 0; done < batch.size();)
                done += static_cast<std::size_t>(::send(sender, batch.data() + done, batch.size() - done, 0));
        });
        for (std::size_t done = 0; done < batch.size();)
        {
            // Received bytes overwrite the same 4 MiB buffer; the request is capped at what is
            // left of the batch.
            const ssize_t n = ::recv(receiver, buffer.data(), std::min(buffer.size(), batch.size() - done), 0);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        // Joined inside the iteration, so the sender's work is timed and the thread ends before
        // its object is destroyed.
        send.join();
    }
    for (int fd : {sender, receiver, listener})
        ::close(fd);
    const double frames = static_cast<double>(state.iterations()) * kBatch;
    state.SetBytesProcessed(static_cast<std::int64_t>(frames * static_cast<double>(frameBytes)));
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

// Real time is used because much of the work runs on other threads, which the main thread's CPU
// time would miss. The part after "ours/" must equal the part after "reference/", or print finds
// no partner.
BENCHMARK_CAPTURE(streamFrames, ours/frames1MiB, kMiB, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(plainCopy, reference/frames1MiB, kMiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(streamFrames, ours/screen, kScreen, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(plainCopy, reference/screen, kScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(streamFrames, ours/sharedScreen, kScreen, true)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same copy as reference/screen, registered again so that ours/sharedScreen has a partner of
// its own name.
BENCHMARK_CAPTURE(plainCopy, reference/sharedScreen, kScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

class StreamReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            // Aggregates such as mean and failed runs are left out of the summary, but still reach
            // the console report below.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // "streamFrames/ours/screen/real_time" is kept as "ours/screen".
            std::string name = run.benchmark_name();
            name = name.substr(name.find('/') + 1);
            // Without the suffix rfind gives npos and the name stays whole.
            name = name.substr(0, name.rfind("/real_time"));
            // With repetitions, later runs overwrite earlier ones, so the summary shows the last.
            Rates& r = m_rates[name];
            // MB here means 10^6 bytes, not MiB.
            if (const auto it = run.counters.find("bytes_per_second"); it != run.counters.end())
                r.mbs = it->second.value / 1e6;
            if (const auto it = run.counters.find("frames/s"); it != run.counters.end())
                r.frames = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void print() const
    {
        std::printf("\n%-24s %12s %12s %16s\n", "benchmark", "frames/s", "MB/s", "MB/s over copy");
        for (const auto& [name, r] : m_rates)
        {
            std::printf("%-24s %12.1f %12.1f", name.c_str(), r.frames, r.mbs);
            const std::string ours = "ours/";
            if (name.rfind(ours, 0) == 0)
            {
                // "ours/screen" looks up "reference/screen"; 1500 MB/s against 3000 prints 0.50.
                // The column stays empty if the reference was filtered out or has no rate.
                const auto ref = m_rates.find("reference/" + name.substr(ours.size()));
                if (ref != m_rates.end() && ref->second.mbs > 0)
                    std::printf(" %16.2f", r.mbs / ref->second.mbs);
            }
            std::printf("\n");
        }
    }

private:
    struct Rates
    {
        double frames = 0;
        double mbs = 0;
    };
    std::map<std::string, Rates> m_rates;
};
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    StreamReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed after all runs, because ours is registered ahead of its reference and the ratio
    // needs both.
    reporter.print();
    benchmark::Shutdown();
    return 0;
}
