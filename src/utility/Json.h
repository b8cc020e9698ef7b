#pragma once

#include <QChar>
#include <QString>
#include <boost/optional.hpp>
#include <boost/variant.hpp>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace kvz::json {

struct Null
{
    bool operator==(const Null&) const { return true; }
};

// Alternatives in this order: null, string, integer, double, boolean, array,
// object (members ordered by key).
using Value = boost::make_recursive_variant<Null, QString, std::int64_t, double, bool,
                                            std::vector<boost::recursive_variant_>,
                                            std::map<QString, boost::recursive_variant_>>::type;
using Array = std::vector<Value>;
using Object = std::map<QString, Value>;

// Arrays and objects nested deeper than this are refused when reading, so
// that hostile text cannot exhaust the stack.
constexpr int maxNestingDepth = 256;

// The one value that the text holds, with nothing but white space around it.
boost::optional<Value> parse(const QString& text);
// The first value in [first, last) and the position just behind it; on
// failure no value and the position at which reading stopped.
std::pair<boost::optional<Value>, const QChar*> parseNext(const QChar* first, const QChar* last);

// Compact one-line form.
QString toString(const Value& value);
// Indented form with width spaces per level; prefix is the indentation of
// the line on which the value begins.
QString toString(const Value& value, unsigned int width);
QString toString(const Value& value, unsigned int width, const QString& prefix);

} // namespace kvz::json
