#include "utility/Json.h"

#include <QStringList>
#include <cmath>

namespace kvz::json {

namespace {

using Result = std::pair<boost::optional<Value>, const QChar*>;

Result failAt(const QChar* position)
{
    return {boost::none, position};
}

class Reader
{
public:
    Reader(const QChar* last) : m_last(last) {}

    Result value(const QChar* position, int depth)
    {
        position = skipSpace(position);
        if (position == m_last)
            return failAt(m_last);
        switch (position->toLatin1())
        {
        case '"':
            return string(position);
        case '[':
            return array(position, depth + 1);
        case '{':
            return object(position, depth + 1);
        case 't':
            return literal(position, QStringLiteral("true"), Value(true));
        case 'f':
            return literal(position, QStringLiteral("false"), Value(false));
        case 'n':
            return literal(position, QStringLiteral("null"), Value(Null{}));
        default:
            break;
        }
        if (position->isDigit() || *position == QLatin1Char('-'))
            return number(position);
        return failAt(position);
    }

    const QChar* skipSpace(const QChar* position) const
    {
        while (position != m_last && position->isSpace())
            ++position;
        return position;
    }

private:
    bool endsToken(const QChar* position) const
    {
        if (position == m_last || position->isSpace())
            return true;
        const char c = position->toLatin1();
        return c == ',' || c == '}' || c == ']';
    }

    Result literal(const QChar* start, const QString& word, Value result)
    {
        const QChar* position = start;
        for (const QChar c : word)
        {
            if (position == m_last || *position != c)
                return failAt(start);
            ++position;
        }
        if (!endsToken(position))
            return failAt(start);
        return {std::move(result), position};
    }

    Result number(const QChar* start)
    {
        const QChar* position = start;
        while (position != m_last && (position->isDigit() || QStringLiteral(".+-eE").contains(*position)))
            ++position;
        const QString text(start, static_cast<int>(position - start));
        bool ok = false;
        const qlonglong integer = text.toLongLong(&ok, 10);
        if (ok)
            return {Value(std::int64_t{integer}), position};
        const double real = text.toDouble(&ok);
        if (ok)
            return {Value(real), position};
        return failAt(position);
    }

    static int hexDigit(QChar c)
    {
        const char a = c.toLatin1();
        if (a >= '0' && a <= '9')
            return a - '0';
        if (a >= 'a' && a <= 'f')
            return a - 'a' + 10;
        if (a >= 'A' && a <= 'F')
            return a - 'A' + 10;
        return -1;
    }

    // Reads the four digits after a "u"; the position stays on the first of
    // them when they are not all hexadecimal.
    bool unicodeEscape(const QChar*& position, QString& text) const
    {
        if (m_last - position < 4)
            return false;
        unsigned code = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int digit = hexDigit(position[i]);
            if (digit < 0)
                return false;
            code = code * 16 + static_cast<unsigned>(digit);
        }
        text.append(QChar(static_cast<ushort>(code)));
        position += 4;
        return true;
    }

    Result string(const QChar* start)
    {
        QString text;
        const QChar* position = start + 1;
        while (position != m_last)
        {
            const QChar c = *position;
            if (c == QLatin1Char('"'))
                return {Value(text), position + 1};
            if (c.unicode() < 0x20)
                return failAt(position);
            if (c != QLatin1Char('\\'))
            {
                text.append(c);
                ++position;
                continue;
            }
            ++position;
            if (position == m_last)
                return failAt(m_last);
            const QChar escaped = *position++;
            switch (escaped.toLatin1())
            {
            case '"':
            case '/':
            case '\\':
                text.append(escaped);
                break;
            case 'b':
                text.append(QChar(0x08));
                break;
            case 'f':
                text.append(QChar(0x0C));
                break;
            case 'n':
                text.append(QChar(0x0A));
                break;
            case 'r':
                text.append(QChar(0x0D));
                break;
            case 't':
                text.append(QChar(0x09));
                break;
            case 'u':
                if (!unicodeEscape(position, text))
                    return failAt(position);
                break;
            default:
                return failAt(position - 1);
            }
        }
        return failAt(m_last);
    }

    Result array(const QChar* start, int depth)
    {
        if (depth > maxNestingDepth || start + 1 == m_last)
            return failAt(start);
        const QChar* position = skipSpace(start + 1);
        Array elements;
        if (position != m_last && *position == QLatin1Char(']'))
            return {Value(std::move(elements)), position + 1};
        for (;;)
        {
            Result element = value(position, depth);
            if (!element.first)
                return element;
            elements.push_back(std::move(*element.first));
            position = skipSpace(element.second);
            if (position == m_last)
                return failAt(m_last);
            if (*position == QLatin1Char(']'))
                return {Value(std::move(elements)), position + 1};
            if (*position != QLatin1Char(','))
                return failAt(position);
            ++position;
        }
    }

    Result object(const QChar* start, int depth)
    {
        if (depth > maxNestingDepth || start + 1 == m_last)
            return failAt(start);
        const QChar* position = skipSpace(start + 1);
        Object members;
        if (position != m_last && *position == QLatin1Char('}'))
            return {Value(std::move(members)), position + 1};
        for (;;)
        {
            position = skipSpace(position);
            if (position == m_last)
                return failAt(m_last);
            if (*position != QLatin1Char('"'))
                return failAt(position);
            Result key = string(position);
            if (!key.first)
                return key;
            position = skipSpace(key.second);
            if (position == m_last)
                return failAt(m_last);
            if (*position != QLatin1Char(':'))
                return failAt(position);
            Result member = value(position + 1, depth);
            if (!member.first)
                return member;
            members.emplace(boost::get<QString>(*key.first), std::move(*member.first));
            position = skipSpace(member.second);
            if (position == m_last)
                return failAt(m_last);
            if (*position == QLatin1Char('}'))
                return {Value(std::move(members)), position + 1};
            if (*position != QLatin1Char(','))
                return failAt(position);
            ++position;
        }
    }

    const QChar* m_last;
};

QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(QLatin1Char('"'));
    for (const QChar c : text)
    {
        switch (c.unicode())
        {
        case '"':
            out.append(QLatin1String("\\\""));
            break;
        case '\\':
            out.append(QLatin1String("\\\\"));
            break;
        case 0x08:
            out.append(QLatin1String("\\b"));
            break;
        case 0x09:
            out.append(QLatin1String("\\t"));
            break;
        case 0x0A:
            out.append(QLatin1String("\\n"));
            break;
        case 0x0C:
            out.append(QLatin1String("\\f"));
            break;
        case 0x0D:
            out.append(QLatin1String("\\r"));
            break;
        default:
            if (c.unicode() < 0x20)
                out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                out.append(c);
        }
    }
    out.append(QLatin1Char('"'));
    return out;
}

// Writes a value. Indented when layout is set: then each nested line starts
// with prefix plus width spaces.
class Writer : public boost::static_visitor<QString>
{
public:
    Writer(bool indented, unsigned width, QString prefix)
        : m_indented(indented), m_width(width), m_prefix(std::move(prefix))
    {
    }

    QString operator()(const Null&) const { return QStringLiteral("null"); }
    QString operator()(const QString& text) const { return escaped(text); }
    QString operator()(std::int64_t integer) const { return QString::number(static_cast<qlonglong>(integer)); }
    QString operator()(bool flag) const { return flag ? QStringLiteral("true") : QStringLiteral("false"); }

    // Infinities and NaN have no JSON form; null keeps the text readable.
    QString operator()(double real) const
    {
        if (!std::isfinite(real))
            return QStringLiteral("null");
        return QString::number(real, 'g', 6);
    }

    QString operator()(const Array& elements) const
    {
        QStringList items;
        const Writer inner = nested();
        for (const Value& element : elements)
            items.append(boost::apply_visitor(inner, element));
        return container(items, QLatin1Char('['), QLatin1Char(']'));
    }

    QString operator()(const Object& members) const
    {
        QStringList items;
        const Writer inner = nested();
        for (const auto& [key, member] : members)
            items.append(escaped(key) + QLatin1String(": ") + boost::apply_visitor(inner, member));
        return container(items, QLatin1Char('{'), QLatin1Char('}'));
    }

private:
    Writer nested() const
    {
        return Writer(m_indented, m_width, m_prefix + QString(static_cast<int>(m_width), QLatin1Char(' ')));
    }

    QString container(const QStringList& items, QChar open, QChar close) const
    {
        if (items.isEmpty())
            return QString(open) + close;
        if (!m_indented)
            return open + items.join(QLatin1String(", ")) + close;
        const QString inner = m_prefix + QString(static_cast<int>(m_width), QLatin1Char(' '));
        QString text = QString(open) + QLatin1Char('\n');
        for (int i = 0; i < items.size(); ++i)
        {
            text += inner + items[i];
            if (i + 1 < items.size())
                text += QLatin1Char(',');
            text += QLatin1Char('\n');
        }
        return text + m_prefix + close;
    }

    bool m_indented;
    unsigned m_width;
    QString m_prefix;
};

} // namespace

std::pair<boost::optional<Value>, const QChar*> parseNext(const QChar* first, const QChar* last)
{
    return Reader(last).value(first, 0);
}

boost::optional<Value> parse(const QString& text)
{
    const QChar* first = text.constData();
    const QChar* last = first + text.size();
    const Reader reader(last);
    Result result = parseNext(first, last);
    if (!result.first || reader.skipSpace(result.second) != last)
        return boost::none;
    return result.first;
}

QString toString(const Value& value)
{
    return boost::apply_visitor(Writer(false, 0, QString()), value);
}

QString toString(const Value& value, unsigned int width)
{
    return toString(value, width, QString());
}

QString toString(const Value& value, unsigned int width, const QString& prefix)
{
    return boost::apply_visitor(Writer(true, width, prefix), value);
}

} // namespace kvz::json
