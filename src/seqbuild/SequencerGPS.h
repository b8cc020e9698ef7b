#pragma once

#include "seqbuild/SequencerBase.h"

class CineBlock;

// The binding of the tracker acquisition: it reads nothing and keeps
// nothing; no one in this system creates its instance.
class SequencerGPS : public SequencerBase {
public:
    ~SequencerGPS() override = default;

    static SequencerGPS* GetInstance() { return m_instance; }
    static void DestroyInstance();

    void GetVariablesToAssign(std::vector<varAssignments>&) const override {}
    CineBlock* GetCineBlock() const { return nullptr; }
    bool UpdateSequencing(bool) { return true; }

    static SequencerGPS* m_instance;
};
