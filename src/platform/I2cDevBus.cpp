/*
 * Sends single I2C messages through a kernel device file. The object owns the descriptor from
 * constructor to destructor, and write and read both go through transfer, differing in the
 * direction flag. After a failed open the descriptor is negative, and every transfer is refused.
 */
#include "platform/I2cDevBus.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

// O_CLOEXEC keeps the descriptor from passing to programs this process executes.
I2cDevBus::I2cDevBus(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY)) {}

I2cDevBus::~I2cDevBus()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool I2cDevBus::transfer(std::uint8_t address, std::uint16_t flags, std::uint8_t* data, std::size_t size)
{
    // A message length is 16 bits in the kernel's record.
    if (m_fd < 0 || address > 0x7F || size == 0 || size > 0xFFFF)
        return false;
    i2c_msg message{};
    message.addr = address;
    message.flags = flags;
    message.len = static_cast<__u16>(size);
    message.buf = data;
    i2c_rdwr_ioctl_data request{};
    request.msgs = &message;
    request.nmsgs = 1;
    // The call returns the number of messages carried out, so success is 1 here, not 0.
    return ::ioctl(m_fd, I2C_RDWR, &request) == 1;
}

bool I2cDevBus::write(std::uint8_t address, const std::uint8_t* data, std::size_t size)
{
    // The kernel only reads from the buffer of a write message.
    return transfer(address, 0, const_cast<std::uint8_t*>(data), size);
}

bool I2cDevBus::read(std::uint8_t address, std::uint8_t* data, std::size_t size)
{
    return transfer(address, I2C_M_RD, data, size);
}

} // namespace platform
