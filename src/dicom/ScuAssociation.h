// Opens an association of ours to a configured peer for one kind of
// service, with the timeouts every service of ours uses.
#pragma once

#include "dicom/DicomPeer.h"

#include <cstdint>
#include <initializer_list>

class DcmSCU;

// Sets the peer's titles, host and port on `scu`, offers each abstract
// syntax in explicit or implicit little endian and negotiates; false when
// the network or the peer refuses. `dimseTimeout` in seconds.
bool OpenScuAssociation(DcmSCU& scu, const DicomPeer& peer, std::initializer_list<const char*> abstractSyntaxes,
                        std::uint32_t dimseTimeout);
inline bool OpenScuAssociation(DcmSCU& scu, const DicomPeer& peer, const char* abstractSyntax,
                               std::uint32_t dimseTimeout)
{
    return OpenScuAssociation(scu, peer, {abstractSyntax}, dimseTimeout);
}
