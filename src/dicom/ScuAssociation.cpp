/*
 * Configures a DcmSCU and negotiates its association in one call; titles, timeouts and
 * presentation contexts must all be set before the negotiation, which uses them.
 */
#include "dicom/ScuAssociation.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/scu.h>

bool OpenScuAssociation(DcmSCU& scu, const DicomPeer& peer, std::initializer_list<const char*> abstractSyntaxes,
                        std::uint32_t dimseTimeout)
{
    scu.setAETitle(peer.callingAETitle.c_str());
    scu.setPeerAETitle(peer.aeTitle.c_str());
    scu.setPeerHostName(peer.host.c_str());
    scu.setPeerPort(peer.port);
    scu.setConnectionTimeout(10);
    scu.setACSETimeout(30);
    scu.setDIMSETimeout(dimseTimeout);
    // The DIMSE timeout takes effect only in non-blocking mode; a blocking wait would ignore it.
    scu.setDIMSEBlockingMode(DIMSE_NONBLOCKING);
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    for (const char* abstractSyntax : abstractSyntaxes)
        scu.addPresentationContext(abstractSyntax, syntaxes);
    return scu.initNetwork().good() && scu.negotiateAssociation().good();
}
