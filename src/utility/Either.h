#pragma once

#include <boost/variant.hpp>

#include <utility>

namespace kvz {

// Holds exactly one of two alternatives: a Left (by convention the failure)
// or a Right (the result). Header-only, so libraries below `utility` (the av
// layer) use it without linking it.
template <typename Left, typename Right>
class Either
{
public:
    Either(const Left& left) : m_value(left) {}
    Either(Left&& left) : m_value(std::move(left)) {}
    Either(const Right& right) : m_value(right) {}
    Either(Right&& right) : m_value(std::move(right)) {}

    bool isLeft() const { return m_value.which() == 0; }
    bool isRight() const { return m_value.which() == 1; }

    // Only for the alternative held; boost::bad_get otherwise.
    Left& left() { return boost::get<Left>(m_value); }
    const Left& left() const { return boost::get<Left>(m_value); }
    Right& right() { return boost::get<Right>(m_value); }
    const Right& right() const { return boost::get<Right>(m_value); }

private:
    boost::variant<Left, Right> m_value;
};

} // namespace kvz
