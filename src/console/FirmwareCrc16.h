#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-16 by which the console boards check their firmware: polynomial
// 0x8005, initial value 0, most significant bit first, no reflection and no
// final XOR (CRC-16/UMTS), table-driven.
uint16_t FirmwareCrc16(const uint8_t* data, std::size_t length);
