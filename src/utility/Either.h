#pragma once

#include <utility>
#include <variant>

namespace kvz {

// Holds exactly one of two alternatives: a Left (by convention the failure)
// or a Right (the result).
template <typename Left, typename Right>
class Either
{
public:
    Either(Left left) : m_value(std::in_place_index<0>, std::move(left)) {}
    Either(Right right) : m_value(std::in_place_index<1>, std::move(right)) {}

    bool isLeft() const { return m_value.index() == 0; }
    bool isRight() const { return m_value.index() == 1; }

    // Only for the alternative held; std::bad_variant_access otherwise.
    Left& left() { return std::get<0>(m_value); }
    const Left& left() const { return std::get<0>(m_value); }
    Right& right() { return std::get<1>(m_value); }
    const Right& right() const { return std::get<1>(m_value); }

private:
    std::variant<Left, Right> m_value;
};

} // namespace kvz
