#pragma once
// The processor time of the system's long-lived threads, summed by role
// ("processing", "collector", "board", ...): a thread enrols for as long as
// it runs, and the time of threads that have ended stays in their role's sum.
// Benchmarks read it to say where a frame's processor time goes.

#include <map>
#include <string>

namespace platform {

class ThreadCpuClocks {
public:
    // Enrols the calling thread under `role` (and gives the thread that name,
    // as ps and debuggers show it) until the object goes; a thread that cannot
    // read its own clock is not counted.
    class Enrolment {
    public:
        explicit Enrolment(const std::string& role);
        ~Enrolment();
        Enrolment(const Enrolment&) = delete;
        Enrolment& operator=(const Enrolment&) = delete;

    private:
        long m_id = 0;
    };

    // Seconds of processor time spent so far by each role's threads, running
    // and ended, since the process began.
    static std::map<std::string, double> totals();
};

} // namespace platform
