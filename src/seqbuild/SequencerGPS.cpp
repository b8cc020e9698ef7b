/*
 * Deletes the static instance and nulls its pointer, so repeated calls are harmless.
 */
#include "seqbuild/SequencerGPS.h"

SequencerGPS* SequencerGPS::m_instance = nullptr;

void SequencerGPS::DestroyInstance()
{
    delete m_instance;
    m_instance = nullptr;
}
