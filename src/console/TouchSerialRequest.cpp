#include "console/TouchSerialRequest.h"

#include "platform/WideFormat.h"

std::wstring TxSerialText(const TXSERIAL& request)
{
    std::wstring text = platform::wformat(L"Cmd: 0x%02x, ", static_cast<int>(request.Cmd));
    text += platform::wformat(L"NumTxByte: %d, ", static_cast<int>(request.NumTxByte));
    for (int i = 0; i < request.NumTxByte; ++i)
        text += platform::wformat(L"TxByte[%d]: %02x, ", i, static_cast<int>(request.TxByte[i]));
    text += platform::wformat(L"timeout: %d, ", static_cast<int>(request.timeout));
    text += platform::wformat(L"getdata: %s, ", request.getdata ? L"TRUE" : L"FALSE");
    text += platform::wformat(L"AckCmd: 0x%02x, ", static_cast<int>(request.AckCmd));
    text += platform::wformat(L"NumRxByte: %d", static_cast<int>(request.NumRxByte));
    return text;
}
