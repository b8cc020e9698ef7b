#pragma once

namespace kvz::gps {

// Copies the six numbers x, y, z, a, e, r that tracker records, samples and
// marks share.
template <typename To, typename From>
void copyPositionAngles(To& to, const From& from)
{
    to.x = from.x;
    to.y = from.y;
    to.z = from.z;
    to.a = from.a;
    to.e = from.e;
    to.r = from.r;
}

}  // namespace kvz::gps
