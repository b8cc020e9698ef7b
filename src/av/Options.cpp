/*
 * Copies Qt strings into an FFmpeg dictionary as UTF-8; with no flags given, a later pair replaces
 * an earlier one with the same key.
 */
#include "av/Options.h"

extern "C" {
#include <libavutil/dict.h>
}

namespace kvz::av {

void setEntries(AVDictionary** dictionary, const Options& options, bool emptyRemoves)
{
    for (const auto& [key, value] : options) {
        const QByteArray utf8Value = value.toUtf8();
        av_dict_set(dictionary, key.toUtf8().constData(),
                    emptyRemoves && utf8Value.isEmpty() ? nullptr : utf8Value.constData(), 0);
    }
}

} // namespace kvz::av
