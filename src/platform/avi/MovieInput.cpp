/*
 * Opens local movie files and sets up decoders for their streams, handing both out as owning
 * handles that are null on failure.
 */
#include "platform/avi/MovieInput.h"

namespace platform::avi {

FormatPtr openMovieInput(const std::string& path)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    // The prefix keeps a path with a colon in it from being read as another protocol's name.
    const int status = avformat_open_input(&opened, ("file:" + path).c_str(), nullptr, &options);
    // FFmpeg leaves unused options in the dictionary, so it is freed on success and failure alike.
    av_dict_free(&options);
    if (status < 0)
        return nullptr;
    FormatPtr format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return nullptr;
    return format;
}

DecoderPtr openBestStreamDecoder(AVFormatContext* format, AVMediaType type, int& streamIndex)
{
    streamIndex = -1;
    const AVCodec* codec = nullptr;
    const int found = av_find_best_stream(format, type, -1, -1, &codec, 0);
    if (found < 0 || !codec)
        return nullptr;
    DecoderPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), format->streams[found]->codecpar) < 0
        || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return nullptr;
    // Set only once the decoder is open, so each failure leaves -1.
    streamIndex = found;
    return decoder;
}

} // namespace platform::avi
