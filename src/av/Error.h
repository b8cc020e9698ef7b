#pragma once

#include <string>

namespace kvz::av {

// The av layer's failure kinds. It returns them (inside an Either or an
// optional) and never throws them.
class Error
{
public:
    enum Kind {
        EndOfFile = 0,
        UnsupportedImageFormat = 1,
        Failure = 2,
        ReadError = 3,
        WriteError = 4,
        MuxerDoesNotSupportCodec = 5,
        CouldNotOpenUrl = 6,
        CouldNotFindStreamInfo = 7,
        UnknownFormat = 8,
        MoreDataNeeded = 9,
        InvalidCodecParameters = 10,
    };

    Error(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }

    // Inline on purpose: every user compiles its own copy of the texts.
    std::string message() const
    {
        switch (m_kind) {
        case EndOfFile: return "end of file";
        case UnsupportedImageFormat: return "unsupported image format";
        case Failure: return "failure";
        case ReadError: return "read error";
        case WriteError: return "write error";
        case MuxerDoesNotSupportCodec: return "muxer does not support codec";
        case CouldNotOpenUrl: return "could not open URL";
        case CouldNotFindStreamInfo: return "could not find stream information";
        case UnknownFormat: return "unknown format";
        case MoreDataNeeded: return "more data is needed to produce output";
        case InvalidCodecParameters: return "invalid codec parameters";
        }
        return "unknown error";
    }

private:
    Kind m_kind;
};

inline bool operator==(const Error& a, const Error& b) { return a.kind() == b.kind(); }
inline bool operator!=(const Error& a, const Error& b) { return !(a == b); }

} // namespace kvz::av
