#pragma once

#include "seqbuild/DynamicReceptionFunction.h"
#include "seqbuild/SeqRLPrms.h"
#include "seqbuild/SequencerBase.h"
#include "seqbuild/VCAInfo.h"
#include "sysutil/DataBlock.h"
#include "utility/uData.h"

#include <cstdint>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

class CineBlock;
class CineMemory;
class DAQSequencer;
class DizeMuxTable;
class DmaControllerBase;
class Focus;
class FocusTable;
class GainTable;
class KvzDriverBase;
class KvzProbe;
class MemoryBlock;
class RaylineParameterSet;
class Shoot;
class ShootTable;

// The base of every imaging-mode sequencer: the probe, the cine memory and
// its DMA controller, the hardware tables, the data blocks by data type and
// the settings every mode loads. Each changed variable ORs its bits into
// m_updateMask; Load sends only what is marked and clears the mask after a
// complete success, so a failed load is retried whole.
class Sequencer : public SequencerBase {
public:
    // Bits of m_updateMask that Load consumes; -1 forces everything.
    enum UpdateBits : int {
        kUpdateSequence = 0x2,
        kUpdateShoots = 0x4,
        kUpdateFocus = 0x8,
        kUpdateGain = 0x10,
        kUpdatePower = 0x20,
        kUpdateShootsAndFocus = 0x100,
        kUpdateVCA = 0x200,
        kUpdateCWReceive = 0x400,
        kUpdateConnector = 0x4000,
        kUpdateCWLoad = 0x8000,
        kUpdateFrontEnd = 0x20000,
    };

    using CineBlockMap = std::map<uData, std::vector<CineBlock*>>;

    Sequencer();
    ~Sequencer() override;
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    virtual bool Load(bool force);
    virtual void AssignProbe(const KvzProbe* probe);
    virtual void AssignOtherProbe(const KvzProbe* probe);
    virtual void Init3DMotorParams();
    virtual bool UseMotor() const;
    virtual void SetAutoTGCCurve(int* curve, int count);
    virtual void SetAutoTGCState(int state);
    virtual int GetEnableAutoTGCState(int state);
    virtual bool GetVariables(bool force);
    virtual bool Calculate(bool force);
    virtual int GetMaxFrameIndex() const;
    virtual void SetCinePercentages();
    virtual std::string GetPulseShape(LineType type);
    virtual bool Init(const CineMemory* cineMemory, const MemoryBlock* memoryBlock, const KvzProbe* probe);
    virtual int FindShoot(int beam, LineType type, int zone, int index, const Shoot** shoot, int variant) const;
    virtual int FindFocus(int beam, LineType type, const Focus** focus, int variant, int index) const;
    virtual int GetLineAngle(int beam, LineType type) const = 0;
    virtual int GetTGCLine(int beam, LineType type, LineType nextType, int zone) const = 0;
    virtual bool SetupDatablocks(bool force);
    virtual void AddImageSpaces();
    virtual bool CalcSequencingTable(bool force);
    virtual void CalcExcitations();
    virtual void CalcTGCTable();
    virtual void CalcFocusTable();
    virtual void CalcShootTable();
    virtual void CalcElementMask();
    virtual void CalcDizeMuxTable();
    virtual bool SetupSequencing(bool force);
    virtual bool LoadCW(bool first);
    virtual bool LoadPower();
    virtual bool LoadVCA();
    virtual std::wstring getFocusCacheId() const = 0;
    virtual void CountAcousticLines(const std::vector<SeqRLPrms>& table, double rate) const;

    // False for a null cine memory, else Init's result.
    bool Create(CineMemory* cineMemory, MemoryBlock* memoryBlock, const KvzProbe* probe);
    // One cycle of GetVariables, Calculate and Load; false, without loading,
    // as soon as a newer variable update is pending.
    bool UpdateSequencing(bool force);
    // The bits of m_updateMask that the variables read since the last
    // complete load have marked.
    int PendingUpdates() const { return m_updateMask; }
    // The variables read are back to those of the tables loaded: nothing is
    // marked to load.
    void ForgetPendingUpdates() { m_updateMask = 0; }
    // Whether what the bits mark goes to a board that images: its gain curve
    // and its amplifier gain, read afresh with every line it fires. Every
    // other table lays the sequence, the shots or the front end out anew.
    static bool LoadsWhileRunning(int bits) { return (bits & ~(kUpdateGain | kUpdateVCA)) == 0; }
    // Loads those tables into the running board; false, loading nothing,
    // when anything else is marked.
    bool LoadWhileRunning();
    bool Reload() { return UpdateSequencing(true); }

    void SetSyncSignals(int input, int output, int output2);
    void setOpenConnector(int connector) { m_openConnector = connector; }
    void setDAQSequencer(DAQSequencer* daq) { m_daqSequencer = daq; }
    DAQSequencer* getDAQSequencer() const { return m_daqSequencer; }

    double GetFR(bool second) const { return m_frameRate[second ? 1 : 0]; }
    double GetTimerFR() const { return m_timerFrameRate; }
    const DataBlock::BlockMap& GetDatablocks() const { return m_dataBlocks; }

    int getChannelCount() const;
    bool isMlaSupported() const;
    int GetMinLineDuration() const;
    static int lineDurationToPRFinHz(int ticks);
    static int PRFinHzToPRPinMicroSec(int hz);

    bool loadDizeMuxTable(bool force);

    DataBlock* DataBlockByType(uData type, unsigned index) const;
    CineBlock* GetBlockByType(uData type, unsigned index) const;
    static CineBlock* GetBlockByType(const CineBlockMap& blocks, uData type, unsigned index);
    CineBlockMap GetCineBlocks() const;
    void SetupForTransfer(bool loop);
    void* GetFirstDMAAddr() const;
    bool getTimeStamps(uData type, unsigned frame, std::vector<unsigned>& stamps, unsigned& groupSize) const;
    static bool rearrangeColorTimeStamps(unsigned lines, unsigned ensemble, unsigned groupSize,
                                         std::vector<unsigned>& stamps);

protected:
    double ComputeElement(int firstBeam, int beamCount, int count) const;
    unsigned GetAperture(bool colour, int depth, unsigned requested, bool fixed) const;
    static int GetUSDistance(int firstSample, int lastSample, int samplingFrequency, int speedOfSound);
    std::wstring GetFocusTableFileName() const;

    bool SetupCineBlocks();
    bool SynchronizeBlocks(int mostSequences, unsigned dmaGroup) const;
    void DirectTransfer(LineType type, int bytes, bool newFrame, int value);

    void finishRaylineTable(const std::vector<SeqRLPrms>& table);
    bool setRaylineParams(int line, int tgcIndex, const SeqRLPrms& rl, const SeqRLPrms& next, bool last);
    int GetChannelsEnableBits(const Focus* focus, int half) const;

    // Removes every data block; the base AddImageSpaces and the destructor.
    void DeleteDataBlocks();
    VCAInfo vcaInfo() const;
    // The offsets of the data blocks per DMA stream, in data type order.
    std::map<LineType, std::vector<uint32_t>> DMABlockList() const;

public:
    int m_dlLoadOffset = 88;
    int m_updateMask = 0;
    int m_openConnector = 0;
    int m_inputSync = 0;
    int m_outputSync = 0;
    int m_outputSync2 = 0;
    double m_frameRate[2] = {0.0, 0.0};
    double m_timerFrameRate = 0.0;
    // Lines of the mode's own line per second.
    double m_lineRate = 0.0;
    int m_power = 0;
    int m_maxPlusVoltage = 0;
    int m_maxMinusVoltage = 0;
    int m_voltageOffsetPlus = 0;
    int m_voltageOffsetNegative = 0;
    int m_bRfDecimation = 0;
    int m_reserved1 = 0;
    int m_filterStatus = 0;
    int m_vcaAmplification = 0;
    int m_reserved2 = 0;
    int m_sequenceTime = 0;
    int m_blankLineDuration = 0;
    int m_tempoBeforeShoot = 100;
    int m_acousticTestCenter = 0;
    int m_acousticTestWidth = 0;
    const KvzProbe* m_probe = nullptr;
    const CineMemory* m_cineMemory = nullptr;
    const MemoryBlock* m_memoryBlock = nullptr;
    DmaControllerBase* m_dmaController = nullptr;
    int m_afeStatus[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    int m_cwTx = 1;
    int m_probeConnector = 0;
    std::unique_ptr<GainTable> m_gainTable;
    std::unique_ptr<RaylineParameterSet> m_raylineParams;
    std::unique_ptr<FocusTable> m_focusTable;
    std::unique_ptr<ShootTable> m_shootTable;
    std::unique_ptr<DizeMuxTable> m_dizeMuxTable;
    DynamicReceptionFunction m_receptionFunctions[5];
    DataBlock::BlockMap m_dataBlocks;
    std::vector<SeqRLPrms> m_raylines;
    int m_phaseArrayGainComp = 0;
    int m_lnaInputClamp = 0;
    int m_activeTermination = 0;
    int m_tempoInhibOffset = 0;
    int m_lnaIntegratorEnable = 0;
    int m_pgaIntegratorEnable = 0;
    int m_hpfDigitalEnable = 0;
    int m_hpfDigitalValue = 0;
    int m_motorStatus = 0;
    int m_biplaneToggleViews = 0;
    DAQSequencer* m_daqSequencer = nullptr;
    // Data blocks whose lines the hardware sends on another DMA stream than
    // the one of their data type: (type, index) -> stream.
    std::map<std::pair<uData, unsigned>, LineType> m_dmaStreams;

private:
    // The shares of the cine memory, and the whole sequences one group of
    // blocks holds alike; SynchronizeBlocks' two steps.
    void SplitCine() const;
    bool SynchronizeGroup(unsigned group, int mostSequences, bool dmaGroup) const;
    void logPhaseAlignment(KvzDriverBase& driver) const;
    bool loadSequence(KvzDriverBase& driver);
    bool loadVCA();
    bool loadGainTable(KvzDriverBase& driver);
    bool canLoad(KvzDriverBase* driver) const;
};
