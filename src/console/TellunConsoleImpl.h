#pragma once

#include "actions/cSigSlot.h"
#include "commonui/ActionInfo.h"
#include "console/TellunConsole.h"
#include "console/TellunConsoleMsgWnd.h"
#include "sysutil/CSerialConnection.h"

#include <array>
#include <map>

class kvzXMLNode;

// The Tellun board's serial line and byte protocol: every byte the reader
// thread receives is posted to the GUI thread, where gain bytes fill the
// eight time-gain values, encoder bytes turn knobs and the other bytes are
// keys looked up in the key table of tellun.xml.
class TellunConsole::Impl : public CSerialConnection {
public:
    // The actions of one key code.
    struct KeyEntry {
        std::map<UserMode, ActionInfo> userActions;
        std::map<imagingMode, ActionInfo> modeActions;
        ActionInfo defaultAction;
    };
    static constexpr int kGainCount = 8;

    Impl(const imagingMode* imagingMode, const UserMode* userMode);
    ~Impl() override;

    // Reads tellun.xml; true when the table holds at least one code.
    bool LoadKeyTable();
    void HandleByte(unsigned char byte);

    cSignal<void, int, unsigned int, long> m_knobSignal;
    std::array<unsigned char, kGainCount> m_gains;

protected:
    void Tokenize(CCircularBuffer& ring) override;

private:
    static ActionInfo ReadAction(const kvzXMLNode& element);
    void LoadKey(const kvzXMLNode& element, KeyEntry& entry);
    const ActionInfo& ActionFor(const KeyEntry& entry) const;

    std::map<unsigned char, KeyEntry> m_keys;
    TellunConsoleMsgWnd m_msgWnd;
    int m_gainPosition = 0;
    const imagingMode* m_imagingMode;
    const UserMode* m_userMode;
};
