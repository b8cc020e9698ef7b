/*
 * Replaces the ALSA library's error handler with one that discards every message.
 */
#include "platform/AlsaReports.h"

#include <alsa/asoundlib.h>

namespace platform {

namespace {

void ignoreAlsaReport(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void silenceAlsaReports()
{
    snd_lib_error_set_handler(ignoreAlsaReport);
}

} // namespace platform
