#pragma once

// The 184-byte command message: every request, and every reply header on the
// command connection.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct uCurve;
struct uParam;
struct uPoint;
struct uRect;
struct uTGC;
struct uDataDesc;

struct CommMessage
{
    static constexpr std::size_t kSize = 184;
    static constexpr std::size_t kTextOffset = 104;
    using Bytes = std::array<std::uint8_t, kSize>;

    std::int32_t marker = 1;
    std::int32_t id = 0;
    char name[80] = {};
    std::int32_t param1 = 0;
    std::int32_t param2 = 0;
    std::int32_t param3 = 0;
    std::int32_t param4 = 0;
    char text[80] = {};

    void setName(std::string_view value);
    void setText(std::string_view value);

    // The value area read and written as the value types lay it out.
    std::int32_t textInt(std::size_t index) const;
    void setTextInt(std::size_t index, std::int32_t value);

    Bytes encode() const;
    static CommMessage decode(const std::uint8_t* bytes);
};

static_assert(sizeof(CommMessage) == CommMessage::kSize);
