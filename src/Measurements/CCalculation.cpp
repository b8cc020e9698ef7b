/*
 * Solves named formulas with muParser after resolving the parts that are settled outside the
 * parser. solve leases a parser, preparse picks the branch of an ifThenElse and fills in study
 * inputs, and evaluate computes what is left. Failures travel as mu::ParserError until solve or
 * solveSd turns them into text. Measurement tags are built and split by a matching pair of
 * functions, which setMethod combines to change a statistic. Parsers, fetus, column and study
 * inputs are reached through the one CMeasurementsApp instance, so calculations share that state.
 */
#include "Measurements/CCalculation.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/CToolItem.h"
#include "Measurements/FormulaText.h"
#include "Measurements/XmlAttributes.h"
#include "Presets/CXMLSettings.h"
#include "commonui/LocalizedText.h"
#include "foundation/strUtil.h"
#include "platform/Utf8.h"
#include "sysutil/kvzLogger.h"

#include <muParser.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace {

constexpr std::size_t npos = std::wstring::npos;

// These names count as a statistic even when they stand second in a tag, as splitMeasurementTag
// shows.
const std::array<const wchar_t*, 6> kStatistics = {L"CUR", L"AVG", L"MIN", L"MAX", L"FIRST", L"LAST"};

// Dots separate the parts of a tag, so a dot inside a part is written as "~~": "1.5" becomes
// "1~~5".
std::wstring escapeDots(std::wstring part)
{
    strUtil::findandreplace(part, L".", L"~~");
    return part;
}

std::wstring unescapeDots(std::wstring part)
{
    strUtil::findandreplace(part, L"~~", L".");
    return part;
}

// The text between two positions; a position not found stands for the end.
std::wstring between(const std::wstring& text, std::size_t from, std::size_t to)
{
    // npos as the start also lands here, so a separator that was not found yields an empty text.
    if (from >= text.size())
        return {};
    return text.substr(from, to == npos || to < from ? npos : to - from);
}

// Adding 1 to npos would wrap to 0 and point at the beginning of the text, so a missing position
// stays missing.
std::size_t after(std::size_t position)
{
    return position == npos ? npos : position + 1;
}

// Passing npos through lets searches be chained without a check after each one.
std::size_t findFrom(const std::wstring& text, wchar_t character, std::size_t from)
{
    return from == npos ? npos : text.find(character, from);
}

using FormulaText::equalNoCase;
using FormulaText::raise;

// Gives the parser manager back its fetus and column however a solve ends.
class FetusColumnScope {
public:
    FetusColumnScope(CParserMgr& manager, int fetus, int column)
        : m_manager(manager), m_fetus(manager.getFetus()), m_column(manager.getColumn())
    {
        // The initialisers have saved the old fetus and column by now; setting the new ones
        // earlier would lose them.
        manager.setFetus(fetus);
        manager.setColumn(column);
    }
    // A copy would restore the saved values a second time, possibly over newer ones.
    FetusColumnScope(const FetusColumnScope&) = delete;
    FetusColumnScope& operator=(const FetusColumnScope&) = delete;
    ~FetusColumnScope()
    {
        m_manager.setFetus(m_fetus);
        m_manager.setColumn(m_column);
    }

private:
    CParserMgr& m_manager;
    int m_fetus;
    int m_column;
};

CParserMgr& parsers()
{
    return CMeasurementsApp::instance().m_parserMgr;
}

std::wstring nestingError()
{
    return GetStr("mmt.warn.nestingdepth").str();
}

// Evaluates a formula on a leased parser; the result is the number.
double evaluate(mu::Parser& parser, const std::wstring& formula)
{
    // SetExpr and Eval report a bad formula by throwing mu::ParserError, so a caller needs a try
    // block around this.
    parser.SetExpr(platform::toUtf8(formula));
    return parser.Eval();
}

} // namespace

CCalculation::CCalculation(const std::wstring& id, const std::wstring& name, const std::wstring& formula,
                           CValue::UnitType unit)
    : m_id(id), m_name(name), m_formula(formula), m_unit(unit)
{
    // Runs last because it reads the id and may rewrite the name.
    validate();
}

CCalculation::CCalculation(const CEntity& element)
{
    using namespace MeasurementXml;
    m_id = text(element, L"id", L"");
    m_name = text(element, L"name", L"");
    m_unit = CValue::UnitFromString(text(element, L"unit", L"").c_str());
    // The limits are held at single precision, as the file's readers always did.
    m_low = CValue(static_cast<float>(number(element, L"low", 0.0)), m_unit);
    // A limit left out of the element is 0; with both left out, solve checks no limits.
    m_high = CValue(static_cast<float>(number(element, L"high", 0.0)), m_unit);
    m_sdFormula = text(element, L"sd", L"");
    m_formula = element.GetFirstChildEntity().GetText(L"");
    validate();
}

CCalculation::CCalculation(const CToolItem& item) : m_id(item.getId()), m_name(item.getName()), m_unit(item.getUnit())
{
    // The formula of a computed item lives in the registered collection's
    // calculations; without a collection the item has none.
    if (const CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection) {
        const auto& calculations = collection->m_calculations.GetCalulations();
        const auto found = calculations.find(m_id);
        // Without a match the formula stays empty and isValid is false.
        if (found != calculations.end() && found->second)
            m_formula = found->second->getCalculation();
    }
    validate();
}

std::wstring CCalculation::createMeasurementTag(const std::wstring& first, const std::wstring& second,
                                                const std::wstring& statistic, const std::wstring& unit, int count,
                                                int latest)
{
    // Writes all parts first and lets the replacements below remove the empty ones. "HC", no
    // second part, "AVG", "mm", -1 and -1 start as "[HC..AVG{mm|-1|-1}]" and end as
    // "[HC.AVG{mm}]".
    std::wstring tag = L"[" + escapeDots(first) + L"." + escapeDots(second) + L"." + escapeDots(statistic) + L"{" +
                       unit + L"|" + std::to_wstring(count) + L"|" + std::to_wstring(latest) + L"}]";
    // The order matters. Dropping "|-1" first is what can leave the braces empty for the last
    // step, and ".." must shrink before ".{", because a missing second part and statistic leave
    // "..{" behind.
    for (const auto& [find, replacement] : {std::pair<const wchar_t*, const wchar_t*>{L"|-1", L""},
                                            {L"..", L"."},
                                            {L".{", L"{"},
                                            {L"{|}", L""},
                                            {L"{}", L""}})
        strUtil::findandreplace(tag, find, replacement);
    return tag;
}

std::wstring CCalculation::createMeasurementTag(const std::wstring& first, const std::wstring& second,
                                                const std::wstring& statistic, CValue::UnitType unit, int count,
                                                int latest)
{
    return createMeasurementTag(first, second, statistic, CValue::StringFromUnit(unit), count, latest);
}

MeasurementTag CCalculation::splitMeasurementTag(const std::wstring& tag)
{
    const std::size_t open = tag.find(L'[');
    // The first part may be followed directly by a unit or by the end of the tag; a text with no
    // opening bracket or no such end is refused.
    const std::size_t firstEnd = open == npos ? npos : tag.find_first_of(L".{]", open + 1);
    if (firstEnd == npos)
        raise(GetStr("mmt.warn.missingmmtid").str());

    MeasurementTag parts;
    parts.first = tag.substr(open + 1, firstEnd - open - 1);
    std::size_t end = firstEnd;
    if (tag[end] == L'.') {
        // The same three characters end the second part, and the one found decides whether a
        // statistic, a unit or nothing follows.
        const std::size_t secondEnd = tag.find_first_of(L".{]", end + 1);
        parts.second = between(tag, end + 1, secondEnd);
        end = secondEnd;
        if (end != npos && tag[end] == L'.') {
            const std::size_t statisticEnd = tag.find_first_of(L".{]", end + 1);
            parts.statistic = between(tag, end + 1, statisticEnd);
            end = statisticEnd;
        }
    }
    // A tag without a second part carries its statistic in that place. "[HC.AVG]" is first read as
    // second "AVG", which moves to the statistic here and leaves second empty.
    if (std::find(kStatistics.begin(), kStatistics.end(), parts.second) != kStatistics.end()) {
        parts.statistic = parts.second;
        parts.second.clear();
    }
    // "{mm|3|1}" gives the unit text "mm", count 3 and latest 1. With "{mm}" no bar is found, so
    // both number texts are empty.
    if (end != npos && tag[end] == L'{') {
        const std::wstring body = between(tag, end + 1, tag.find(L'}', end));
        const std::size_t bar = body.find(L'|');
        parts.unit = CValue::UnitFromString(between(body, 0, bar).c_str());
        const std::size_t secondBar = findFrom(body, L'|', after(bar));
        const std::wstring count = between(body, after(bar), secondBar);
        const std::wstring latest = between(body, after(secondBar), npos);
        // An empty text would convert to 0 and overwrite the default count of 1, so it is skipped.
        if (!count.empty())
            parts.count = static_cast<int>(std::wcstol(count.c_str(), nullptr, 10));
        if (!latest.empty())
            parts.latest = static_cast<int>(std::wcstol(latest.c_str(), nullptr, 10));
    }
    // Dots come back only after the splitting, where they would have been taken for separators.
    parts.first = unescapeDots(parts.first);
    parts.second = unescapeDots(parts.second);
    parts.statistic = unescapeDots(parts.statistic);
    return parts;
}

void CCalculation::setMethod(const std::wstring& first, const std::wstring& statistic, int)
{
    std::size_t position = 0;
    for (;;) {
        const std::size_t open = m_formula.find(L'[', position);
        const std::size_t close = findFrom(m_formula, L']', open);
        if (close == npos)
            return;
        const std::wstring tag = m_formula.substr(open, close - open + 1);
        // Moved on before the checks below, so that a continue goes to the next tag instead of
        // finding this one again.
        position = close + 1;
        MeasurementTag parts;
        try {
            parts = splitMeasurementTag(tag);
        } catch (const mu::ParserError&) {
            continue;
        }
        // The split has restored the dots, so the caller passes the plain name and not the escaped
        // one.
        if (parts.first != first)
            continue;
        // Defaults from the split are written out: a tag that had no count and latest gets "|1|0"
        // when it is renewed.
        const std::wstring renewed =
            createMeasurementTag(first, parts.second, statistic, parts.unit, parts.count, parts.latest);
        if (renewed != tag) {
            strUtil::findandreplace(m_formula, tag, renewed);
            // The new text may differ in length, so the search resumes at its end and not at the
            // old closing bracket.
            position = open + renewed.size();
        }
    }
}

bool CCalculation::solve(CValue& result, std::wstring& error) const
{
    bool solved = false;
    {
        // The inner block returns the parser before the limits are checked.
        const ParserLease lease(parsers());
        // An empty lease means that formulas are nested too deeply, which is reported as an error
        // text.
        if (!lease.get()) {
            error = nestingError();
            return false;
        }
        try {
            // preparse runs while this lease is held, and a plain condition leases another parser,
            // so such a formula needs two at once.
            const double value = evaluate(*lease.get(), preparse(m_formula));
            result = CValue(value, m_unit);
            solved = true;
        } catch (const mu::ParserError& failure) {
            error = platform::fromUtf8(failure.GetMsg());
        }
    }
    // Limits of 0 and 0 mean none. The result and the limits share the
    // calculation's unit, so they are compared as plain numbers: the
    // unit-aware comparisons find values without a unit always unequal, and
    // any positive one above its limits.
    const double value = result.getValue(), low = m_low.getValue(), high = m_high.getValue();
    // The limits themselves are allowed: with 10 and 20, a value of 20 passes and 20.5 gives
    // "OOB". Result keeps the computed value even then, so callers must look at the return value.
    if (solved && low != high && (value < low || value > high)) {
        error = L"OOB";
        return false;
    }
    return solved;
}

bool CCalculation::solve(CValue& result, std::wstring& error, int fetus, int column) const
{
    // Must stay a named local: its destructor puts fetus and column back only after the solve
    // below has finished.
    const FetusColumnScope scope(parsers(), fetus, column);
    return solve(result, error);
}

bool CCalculation::solveSd(CValue& result, const CValue& mean, std::wstring& error) const
{
    const ParserLease lease(parsers());
    if (!lease.get()) {
        error = nestingError();
        return false;
    }
    // The sd formula takes the mean in the calculation's own unit; the argument is const, so a
    // copy is converted.
    CValue meanInUnit = mean;
    double meanValue = meanInUnit.convert(m_unit).getValue();
    try {
        // muParser keeps the address and not the number, so meanValue must live until the
        // evaluation is over.
        lease.get()->DefineVar("_MEAN", &meanValue);
        // The sd formula skips preparse, so ifThenElse and study inputs are not resolved in it.
        result = CValue(evaluate(*lease.get(), m_sdFormula), m_unit);
        // The formula yields one standard deviation; 3 becomes 6 here.
        result *= CValue(2.0, CValue::UNIT_NONE);
        return true;
    } catch (const mu::ParserError& failure) {
        error = platform::fromUtf8(failure.GetMsg());
        return false;
    }
}

bool CCalculation::isEFW() const
{
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    return m_name.rfind(L"EFW(", 0) == 0;
}

bool CCalculation::isRatio() const
{
    return m_name == L"FL/AC" || m_name == L"FL/BPD" || m_name == L"FL/HC" || m_name == L"HC/AC";
}

bool CCalculation::isFollicle() const
{
    // Either the formula calls the follicle volume function, or the id holds both marks; one mark
    // alone is not enough.
    return m_formula.find(L"FollicleVol(") != npos ||
           (m_id.find(L"_AVGDIST") != npos && m_id.find(L"GYN_") != npos);
}

bool CCalculation::isError(const std::wstring& text)
{
    // The "INF: No input" raised by preparse is therefore no error, while "OOB" is one.
    return !text.empty() && text.find(L"INF:") == npos;
}

void CCalculation::validate()
{
    // Once the author is filled in, the name normally no longer matches, so a repeated call leaves
    // it alone.
    if (m_name != L"GA(user)" || !CMeasurementsApp::instance().m_collection)
        return;
    const std::size_t firstBar = m_id.find(L'_');
    if (firstBar == npos)
        return;
    // The key lies between the first two underscores, or runs to the end if there is only one:
    // "A_BPD_B" looks up "OB_CALC_BPD".
    const std::wstring key = between(m_id, firstBar + 1, m_id.find(L'_', firstBar + 1));
    const CString author = CXMLSettings::GetAuthorTableValue(CString(L"OB_CALC_" + key), CString());
    // With no author in the settings the name keeps its "user".
    if (!author.IsEmpty())
        strUtil::findandreplace(m_name, L"user", author.str());
}

bool CCalculation::conditionHolds(const std::wstring& condition) const
{
    const ParserLease lease(parsers());
    try {
        // Raised inside the try, so a lack of parsers is logged and handled like a failing
        // condition.
        if (!lease.get())
            raise(nestingError());
        return evaluate(*lease.get(), condition) != 0.0;
    } catch (const mu::ParserError& failure) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"preparse %s", platform::fromUtf8(failure.GetMsg()).c_str());
        // A condition that cannot be evaluated counts as false and so selects the else part.
        return false;
    }
}

std::wstring CCalculation::preparse(const std::wstring& formula) const
{
    std::wstring text = formula;
    const std::size_t start = text.find(L"ifThenElse");
    const std::size_t open = findFrom(text, L'(', start);
    if (open != npos) {
        // Starting behind the opening parenthesis makes the search end at its partner, past any
        // nested pairs.
        const std::size_t close = findMatch(text, L')', L'(', open + 1);
        // A plain condition ends at the first comma. For isAuthor that comma lies between its two
        // arguments, so the end is set anew below.
        std::size_t conditionEnd = text.find(L',', open + 1);
        std::wstring condition = between(text, open + 1, conditionEnd);
        bool holds = false;
        if (condition.find(L"isAuthor") != npos) {
            const std::size_t authorOpen = findFrom(text, L'(', text.find(L"isAuthor", open));
            const std::size_t comma = findFrom(text, L',', after(authorOpen));
            const std::size_t authorClose = authorOpen == npos ? npos : findMatch(text, L')', L'(', authorOpen + 1);
            std::wstring key = between(text, after(authorOpen), comma);
            std::wstring author = between(text, after(comma), authorClose);
            trim(key, true, true);
            trim(author, true, true);
            // isAuthor is answered from the settings and never reaches the parser; upper and lower
            // case are treated alike.
            const CString chosen = CXMLSettings::GetAuthorTableValue(CString(L"OB_CALC_" + key), CString());
            holds = equalNoCase(chosen.str(), author);
            // In "ifThenElse(isAuthor(BPD,X),1,2)" this moves the end from the comma before X to
            // the one before 1.
            conditionEnd = findFrom(text, L',', authorClose);
        } else {
            holds = conditionHolds(condition);
        }
        // The then part ends at the next comma and so must not hold one itself; the else part runs
        // to the closing parenthesis and may.
        const std::size_t thenEnd = findFrom(text, L',', after(conditionEnd));
        std::wstring chosen = holds ? between(text, after(conditionEnd), thenEnd) : between(text, after(thenEnd), close);
        trim(chosen, true, true);
        // Only the call is replaced and the text around it stays: "ifThenElse(2>1,10,20)*3"
        // becomes "10*3". Without a closing parenthesis, everything from the call onwards is
        // replaced.
        text.replace(start, close == npos ? npos : close - start + 1, chosen);
    }
    // Study inputs come after the choice, so an input named only in the dropped branch need not
    // exist.
    if (!replaceStudyInput(text))
        raise(L"INF: No input");
    return text;
}

bool CCalculation::replaceStudyInput(std::wstring& formula) const
{
    // tag -> (name, unit text)
    std::map<std::wstring, std::pair<std::wstring, std::wstring>> tags;
    // Tags are collected before anything is replaced, so positions stay valid during the search
    // and a repeated tag is looked up once.
    for (std::size_t start = formula.find(L"$["); start != npos; start = formula.find(L"$[", start)) {
        const std::size_t close = formula.find(L']', start);
        if (close == npos)
            break;
        const std::size_t open = formula.find(L'{', start);
        const std::size_t unitEnd = open == npos ? npos : formula.find(L'}', open);
        // "$[GA{w}]" is stored whole as the key, with the name "GA" and the unit text "w".
        tags.emplace(formula.substr(start, close - start + 1),
                     std::pair{between(formula, start + 2, open), between(formula, after(open), unitEnd)});
        start = close + 1;
    }
    if (tags.empty())
        return true;
    // Study inputs are kept by the registered collection: without one, no
    // input can be found.
    const CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection;
    if (!collection)
        return false;
    bool allFound = true;
    for (const auto& [tag, input] : tags) {
        CValue value;
        if (!collection->findStudyInput(input.first, value)) {
            // The remaining inputs are still filled in, but the false result makes preparse give
            // up the formula.
            allFound = false;
            continue;
        }
        // The formula reckons in the unit written in the tag, so the value is converted before its
        // text goes in.
        value.convert(CValue::UnitFromString(input.second.c_str()));
        strUtil::findandreplace(formula, tag, std::wstring(value.format(2, false)));
    }
    return allFound;
}

// The start must lie behind the opening character. For "a(b),c)" from 0, the first ")" only closes
// the inner pair and the result is 6.
std::size_t CCalculation::findMatch(const std::wstring& text, wchar_t close, wchar_t open, std::size_t start)
{
    int depth = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] == open) {
            ++depth;
        } else if (text[i] == close) {
            if (depth == 0)
                return i;
            --depth;
        }
    }
    return npos;
}

std::wstring CCalculation::trim(std::wstring& text, bool left, bool right)
{
    if (right) {
        const std::size_t last = text.find_last_not_of(L' ');
        // A text of blanks only has no last character to keep and is emptied.
        text.erase(last == npos ? 0 : last + 1);
    }
    // With nothing but blanks the search gives npos, which is capped to the text's length. Only
    // spaces are removed, not tabs.
    if (left)
        text.erase(0, std::min(text.find_first_not_of(L' '), text.size()));
    return text;
}
