#pragma once

#include <boost/thread/thread.hpp>
#include <string>

namespace kvz::thread {

enum Priority : int { Lowest = 0, Normal = 1, Highest = 2 };

// Names the thread as debuggers, ps and /proc/<pid>/task/<tid>/comm show it.
// The kernel keeps at most 15 bytes of a name; longer names are cut.
void setName(const std::string& name);
void setName(boost::thread& thread, const std::string& name);

// Maps the priority onto the thread's nice value (lowest 10, normal 0,
// highest -10; any other value is normal). Raising a thread above its
// current nice value needs the privilege to do so; false when refused.
bool setPriority(boost::thread& thread, Priority priority);

} // namespace kvz::thread
