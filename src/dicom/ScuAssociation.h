// Opens an association of ours to a configured peer for one kind of
// service, with the timeouts every service of ours uses.
#pragma once

#include "dicom/DicomPeer.h"

#include <cstdint>

class DcmSCU;

// Sets the peer's titles, host and port on `scu`, offers `abstractSyntax` in
// explicit or implicit little endian and negotiates; false when the network
// or the peer refuses. `dimseTimeout` in seconds.
bool OpenScuAssociation(DcmSCU& scu, const DicomPeer& peer, const char* abstractSyntax, std::uint32_t dimseTimeout);
