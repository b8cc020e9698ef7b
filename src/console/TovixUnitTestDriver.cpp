#include "console/TovixUnitTestDriver.h"

#include <vector>

CTovixUnitTestDriver::CTovixUnitTestDriver(bool jxb)
    : CTovixSerialDriver(jxb)
{
}

CTovixUnitTestDriver::~CTovixUnitTestDriver()
{
    ClosePolling();
}

int CTovixUnitTestDriver::Connect()
{
    return CTovixSerialDriver::Connect();
}

void CTovixUnitTestDriver::Close()
{
    CSerialDriver::Close();
}

bool CTovixUnitTestDriver::IsValid()
{
    const int section = ReadSection();
    return section == m_bootSection || section == m_applicationWithoutFpga || section == m_applicationWithFpga;
}

bool CTovixUnitTestDriver::SendFormattedCommand(unsigned char command, unsigned char* data, unsigned char length)
{
    return SendCommand(command, data, length) != 0;
}

bool CTovixUnitTestDriver::SendLEDCommand(unsigned short* words, unsigned char count)
{
    std::vector<unsigned char> pairs;
    for (unsigned i = 0; words && i < count; ++i) {
        pairs.push_back(static_cast<unsigned char>(words[i] & 0xFF));
        pairs.push_back(static_cast<unsigned char>(words[i] >> 8));
    }
    return SendLEDChanges(pairs.data(), static_cast<unsigned>(pairs.size() / 2)) != 0;
}
