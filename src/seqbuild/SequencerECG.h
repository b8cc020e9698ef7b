#pragma once

#include "ecg/ECGConnection.h"
#include "seqbuild/SequencerBase.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CineBlock;

// Binds the ECG module to the sequencer variables: starts and stops its
// acquisition, sends gain, lead and filter, and keeps the waveform bytes
// and status messages it delivers in two cine blocks of its own.
class SequencerECG : public SequencerBase {
public:
    enum BlockType { Waveform = 0, Messages = 1 };

    static constexpr int kLastFrameId = 16000;

    ~SequencerECG() override;
    SequencerECG(const SequencerECG&) = delete;
    SequencerECG& operator=(const SequencerECG&) = delete;

    static SequencerECG* CreateInstance(unsigned unused);
    static SequencerECG* GetInstance() { return m_instance; }
    static void DestroyInstance();

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    bool UpdateSequencing(bool force);
    void Run();
    void Stop();
    void EraseMemory();
    CineBlock* GetCineBlock(int type) const;

    // Handed to the ECG connection; they run on its threads.
    static void ECGMessageCallback(ecgInformation kind, int32_t value);
    static void WaveformDataCallback(unsigned char* bytes, uint32_t count);

    int m_show = 0;
    int m_running = 0;
    int m_gain = 2;
    int m_lead = 2;
    int m_filter = 0;

private:
    SequencerECG();

    void UpdateShowHide();
    void UpdateGainLead();
    void UpdateFilter();
    void StartAcquiring();
    void StopAcquiring();
    void ShapeBlocks();
    void OnECGMessage(ecgInformation kind, int32_t value);
    void OnWaveformData(const unsigned char* bytes, uint32_t count);

    static std::atomic<SequencerECG*> m_instance;

    // The frames live in memory of the sequencer's own.
    std::vector<unsigned char> m_waveformMemory;
    std::vector<unsigned char> m_messageMemory;
    std::unique_ptr<CineBlock> m_waveformBlock;
    std::unique_ptr<CineBlock> m_messageBlock;
    uint16_t m_messageFrameId = 0;
    uint16_t m_waveformFrameId = 0;
};
