/*
 * Turns expression text into a tree by recursive splitting, then folds and evaluates that tree.
 * Each node peels enclosing brackets, finds the operator to be applied last and hands the text on
 * either side to two child nodes. Text without such an operator is tried as a sign, then as a
 * function call, and otherwise becomes a leaf. Evaluation runs from the leaves up and looks
 * variables up under the keys that ParseLeaf builds, so whoever fills the value map must use the
 * same keys.
 */
#include "variables/COperation.h"

#include "variables/VariableText.h"

#include "foundation/kvzString.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool isOpenBracket(char c)
{
    return c == '(' || c == '[' || c == '{';
}

bool isCloseBracket(char c)
{
    return c == ')' || c == ']' || c == '}';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isNameCharacter(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Whether the sign at text[pos] belongs to the exponent of a number such as
// 1e-3 or 2.5E+4, rather than being an operator.
bool isExponentSign(const std::string& text, std::size_t pos)
{
    if (pos < 2 || pos + 1 >= text.size() || !isDigit(text[pos + 1]))
        return false;
    if (text[pos - 1] != 'e' && text[pos - 1] != 'E')
        return false;
    // Walks back from the e over digits and dots. In 2.5E+4 it reaches index 0 having seen digits,
    // so the plus belongs to the number; in .e-3 it sees no digit and the minus is not an exponent
    // sign.
    std::size_t begin = pos - 1;
    bool digits = false;
    while (begin > 0 && (isDigit(text[begin - 1]) || text[begin - 1] == '.')) {
        digits = digits || isDigit(text[begin - 1]);
        --begin;
    }
    // The mantissa must stand alone, not end a name like x2e.
    return digits && (begin == 0 || !isNameCharacter(text[begin - 1]));
}

double readNumber(const std::string& text)
{
    return VariableText::ReadNumber(static_cast<const wchar_t*>(kvzString(text)));
}

} // namespace

// Filled during static initialisation and constant afterwards; parsing looks names up here, so it
// relies on that having happened.
const COperation::MapContainer COperation::m_mapContainer;

COperation::MapContainer::MapContainer()
    : functions1{{"abs", &COperation::opAbs},
                 {"sqrt", &COperation::opSqrt},
                 {"sin", &COperation::opSin},
                 {"cos", &COperation::opCos}},
      functions2{{"min", &COperation::opMin}, {"max", &COperation::opMax}},
      constants{{"pi", 3.141592653589793}}
{
}

COperation::COperation(const std::string& text)
{
    if (NestsTooDeep(text))
        return; // a leaf of 0
    // One flag is passed by reference through the whole recursion. Once a branch sets it, nodes
    // parsed later return at once, and the partly built tree is thrown away here.
    bool tooDeep = false;
    Parse(text, 0, tooDeep);
    if (tooDeep)
        BecomeConstant(0.0);
}

COperation::COperation(double constant)
{
    m_constant = constant;
}

COperation::COperation(const std::string& text, int depth, bool& tooDeep)
{
    Parse(text, depth, tooDeep);
}

void COperation::Parse(std::string text, int depth, bool& tooDeep)
{
    if (depth > kMaxDepth || tooDeep) {
        tooDeep = true;
        return;
    }
    PeelBrackets(text);
    TrimWhitespace(text);

    std::size_t power, multiply, divide, plus, minus;
    // From here on text has no enclosing brackets, so an operator at bracket depth 0 is one that
    // this node has to split at.
    FindPositions(text, power, multiply, divide, plus, minus);
    const auto rightmost = [](std::size_t a, std::size_t b) {
        if (a == std::string::npos)
            return b;
        if (b == std::string::npos)
            return a;
        return std::max(a, b);
    };

    std::size_t split = std::string::npos;
    // The loosest operators are tested first because the split made first is evaluated last: 2*3+4
    // splits at the plus and gives 10. Taking the rightmost of equal rank groups to the left:
    // 8-3+2 splits at the plus into 8-3 and 2, giving 7.
    if (plus != std::string::npos || minus != std::string::npos) {
        split = rightmost(plus, minus);
        m_kind = text[split] == '+' ? Add : Subtract;
    } else if (multiply != std::string::npos || divide != std::string::npos) {
        split = rightmost(multiply, divide);
        m_kind = text[split] == '*' ? Multiply : Divide;
    } else if (power != std::string::npos) {
        // This is the last ^ in the text, so powers group to the left as well: 2^3^2 is 8^2, or
        // 64.
        split = power;
        // Signs come after the binary operators and so bind tighter: -2^2 splits at the ^ first
        // and gives 4.
        m_kind = Power;
    } else if (ParseSign(text, depth, tooDeep)) {
        return;
    } else if (!FindOperation(text, split)) {
        split = std::string::npos;
    }

    // A split position is an operator or, for a two-argument function, the comma in the argument
    // text that FindOperation left in text. Each is one character wide, hence split + 1.
    if (split != std::string::npos) {
        m_left.reset(new COperation(text.substr(0, split), depth + 1, tooDeep));
        m_right.reset(new COperation(text.substr(split + 1), depth + 1, tooDeep));
    } else if (m_kind == Function1) {
        m_left.reset(new COperation(text, depth + 1, tooDeep));
    } else {
        ParseLeaf(text);
    }
}

bool COperation::ParseSign(const std::string& text, int depth, bool& tooDeep)
{
    // A sign before anything but a plain number (-{a}, -sqrt(4), -_pi,
    // -(1+2)) applies to what follows; a signed number reads as a number.
    if (text.empty() || (text[0] != '-' && text[0] != '+'))
        return false;
    std::string rest = text.substr(1);
    TrimWhitespace(rest);
    // A digit or dot directly after the sign leaves the text to ParseLeaf. With a gap, as in "-
    // 5", it becomes 0 - 5 instead.
    if (!rest.empty() && (isDigit(rest[0]) || rest[0] == '.') && text.size() > 1 && !IsWhitespace(text[1]))
        return false;
    if (text[0] == '+') {
        // A plus changes nothing, so this same node parses the rest. The depth still grows, which
        // keeps a long run of signs within the limit.
        Parse(rest, depth + 1, tooDeep);
        return true;
    }
    m_kind = Subtract;
    m_left.reset(new COperation(0.0));
    m_right.reset(new COperation(rest, depth + 1, tooDeep));
    return true;
}

void COperation::ParseLeaf(const std::string& text)
{
    const std::size_t open = text.find('{');
    if (open == std::string::npos) {
        ParseConstant(text);
        return;
    }
    // A closing brace before the opening one is ignored, and without a usable one the ID runs to
    // the end of the text: "{a" still names a.
    std::size_t close = text.rfind('}');
    if (close != std::string::npos && close < open)
        close = std::string::npos;
    m_variableID = close == std::string::npos ? text.substr(open + 1) : text.substr(open + 1, close - open - 1);
    // The ID serves to find the variable and the key to find its value. They differ only for an
    // edge: "{r}:left" has the ID "r" and the key "r?left".
    m_valueKey = m_variableID;
    if (close != std::string::npos && close + 1 < text.size() && text[close + 1] == ':')
        m_valueKey.append(1, '?').append(text, close + 2, std::string::npos);
}

void COperation::ParseConstant(const std::string& text)
{
    if (!text.empty() && text[0] == '_') {
        auto it = m_mapContainer.constants.find(text.substr(1));
        m_constant = it == m_mapContainer.constants.end() ? 0.0 : it->second;
        return;
    }
    m_constant = readNumber(text);
}

// Returns true only when split holds the comma of a two-argument function. A one-argument function
// is reported through m_kind alone, with text cut down to its argument: "max(1,2)" leaves "1,2"
// and split 1, "sin(1)" leaves "1" and returns false.
bool COperation::FindOperation(std::string& text, std::size_t& split)
{
    m_kind = Leaf;
    const std::size_t open = text.find('(');
    if (open == std::string::npos)
        return false;
    std::string name = text.substr(0, open);
    TrimWhitespace(name);
    auto one = m_mapContainer.functions1.find(name);
    auto two = m_mapContainer.functions2.find(name);
    const bool isOne = one != m_mapContainer.functions1.end();
    const bool isTwo = two != m_mapContainer.functions2.end();
    if (!isOne && !isTwo)
        return false;
    text = text.substr(open);
    PeelBrackets(text);
    if (isTwo && FindComma(text, split)) {
        m_kind = Function2;
        m_function2 = two->second;
        return true;
    }
    // A one-argument function takes the whole text as its argument, which
    // the caller parses; a two-argument function without a comma leaves a
    // leaf that reads its single argument.
    if (isOne) {
        m_kind = Function1;
        m_function1 = one->second;
    }
    return false;
}

void COperation::FindPositions(const std::string& text, std::size_t& power, std::size_t& multiply,
                               std::size_t& divide, std::size_t& plus, std::size_t& minus)
{
    power = multiply = divide = plus = minus = std::string::npos;
    int depth = 0;
    // Tells a binary plus or minus from a sign: it is true once something that can end an operand
    // has been passed. In 2*-3 the star clears it, so the minus is skipped and the split falls at
    // the star.
    bool operand = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isOpenBracket(c) || isCloseBracket(c)) {
            depth += isOpenBracket(c) ? 1 : -1;
            operand = true;
        } else if (c == '*' || c == '/' || c == '^') {
            if (depth != 0)
                continue;
            (c == '*' ? multiply : c == '/' ? divide : power) = i;
            operand = false;
        } else if (c == '+' || c == '-') {
            if (depth != 0 || !operand || isExponentSign(text, i))
                continue;
            (c == '+' ? plus : minus) = i;
            operand = false;
        } else if (!IsWhitespace(c)) {
            operand = true;
        }
    }
}

bool COperation::FindComma(const std::string& text, std::size_t& position)
{
    // Commas of nested calls lie deeper and are passed over: in "max(1,2),3" the comma found is at
    // index 8.
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isOpenBracket(c))
            ++depth;
        else if (isCloseBracket(c))
            --depth;
        else if (c == ',' && depth == 0) {
            position = i;
            return true;
        }
    }
    return false;
}

bool COperation::IsBracketEnclosed(const std::string& text)
{
    // PeelBrackets erases one "(" and one ")" whenever this returns true, so both must exist.
    // Without the test "{a}" would count as enclosed, and erasing at npos would throw.
    if (text.find('(') == std::string::npos || text.find(')') == std::string::npos)
        return false;
    int depth = 0;
    for (const char c : text) {
        if (isOpenBracket(c))
            ++depth;
        else if (isCloseBracket(c))
            --depth;
        else if (depth == 0 && !IsWhitespace(c))
            return false;
    }
    return true;
}

void COperation::PeelBrackets(std::string& text)
{
    // Each bracket's partner, from one pass with a stack (kinds mixed, as
    // IsBracketEnclosed counts them).
    std::vector<std::size_t> partner(text.size(), std::string::npos);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isOpenBracket(text[i])) {
            open.push_back(i);
        } else if (isCloseBracket(text[i]) && !open.empty()) {
            partner[open.back()] = i;
            open.pop_back();
        }
    }
    // The usual form, "(" at the start whose partner is the ")" at the end,
    // peels by moving the ends inwards; nothing is copied per level.
    std::size_t begin = 0;
    std::size_t end = text.size();
    const auto skipWhitespace = [&] {
        while (begin < end && IsWhitespace(text[begin]))
            ++begin;
        while (end > begin && IsWhitespace(text[end - 1]))
            --end;
    };
    skipWhitespace();
    // Matching end characters are not enough: in (1+2)*(3) the first bracket closes at index 4,
    // not 8, so nothing is peeled. The partner indices stay valid because text is left unchanged
    // until the loop is done.
    while (end - begin >= 2 && text[begin] == '(' && text[end - 1] == ')' && partner[begin] == end - 1) {
        ++begin;
        --end;
        skipWhitespace();
    }
    if (begin > 0 || end < text.size())
        text = text.substr(begin, end - begin);
    // Rarer forms ("(1)(2)", an enclosing "[" around a "(") peel one
    // bracket pair at a time as before.
    while (IsBracketEnclosed(text)) {
        text.erase(text.find('('), 1);
        text.erase(text.rfind(')'), 1);
    }
}

bool COperation::NestsTooDeep(const std::string& text)
{
    int depth = 0;
    for (const char c : text) {
        if (isOpenBracket(c)) {
            if (++depth > kMaxDepth)
                return true;
        } else if (isCloseBracket(c) && depth > 0) {
            --depth;
        }
    }
    return false;
}

void COperation::TrimWhitespace(std::string& text)
{
    std::size_t begin = 0;
    while (begin < text.size() && IsWhitespace(text[begin]))
        ++begin;
    std::size_t end = text.size();
    while (end > begin && IsWhitespace(text[end - 1]))
        --end;
    text = text.substr(begin, end - begin);
}

bool COperation::IsWhitespace(const char& c)
{
    return c == ' ' || c == '\t';
}

double COperation::Evaluate(const std::map<std::string, double>* values) const
{
    switch (m_kind) {
    case Leaf: {
        if (m_variableID.empty())
            return m_constant;
        // Folding passes null, but only for subtrees without variables.
        if (!values)
            return 0.0;
        auto it = values->find(m_valueKey);
        return it == values->end() ? 0.0 : it->second;
    }
    case Function1:
        return m_function1 && m_left ? m_function1(m_left->Evaluate(values)) : 0.0;
    default:
        if (!m_left || !m_right)
            return 0.0;
        const double a = m_left->Evaluate(values);
        return Evaluate(a, m_right->Evaluate(values));
    }
}

double COperation::Evaluate(double a, double b) const
{
    switch (m_kind) {
    case Add:
        return a + b;
    case Subtract:
        return a - b;
    case Multiply:
        return a * b;
    case Divide:
        // Division by zero gives 0 rather than an infinity or not-a-number.
        return b == 0.0 ? 0.0 : a / b;
    case Power:
        // A base of 0 gives 0 for every exponent, including 0^0, where std::pow would return 1,
        // and negative exponents.
        return a == 0.0 ? 0.0 : std::pow(a, b);
    case Function2:
        return m_function2 ? m_function2(a, b) : 0.0;
    default:
        return 0.0;
    }
}

bool COperation::IsConstant() const
{
    if (m_kind == Leaf)
        return m_variableID.empty();
    if (m_kind == Function1)
        return m_left && m_left->IsConstant();
    return m_left && m_right && m_left->IsConstant() && m_right->IsConstant();
}

void COperation::BecomeConstant(double value)
{
    m_left.reset();
    m_right.reset();
    m_kind = Leaf;
    // Evaluate and IsConstant take a leaf with an ID for a variable, so the ID has to go for the
    // constant to count.
    m_variableID.clear();
    m_valueKey.clear();
    m_function1 = nullptr;
    m_function2 = nullptr;
    m_constant = value;
}

void COperation::ReduceOperand(std::unique_ptr<COperation>& operand)
{
    if (!operand)
        return;
    if (operand->IsConstant()) {
        // The new leaf is built before reset destroys the old subtree, so the operand can still be
        // evaluated here.
        if (operand->m_kind != Leaf)
            operand.reset(new COperation(operand->Evaluate(nullptr)));
        return;
    }
    operand->Reduce();
}

// Folds only subtrees that are constant as a whole: 2*3+{a} becomes 6+{a}, but {a}+2+3 is grouped
// as ({a}+2)+3 and keeps both additions.
void COperation::Reduce()
{
    if (m_kind == Leaf || !m_left)
        return;
    if (IsConstant()) {
        BecomeConstant(Evaluate(nullptr));
        return;
    }
    ReduceOperand(m_left);
    ReduceOperand(m_right);
}

void COperation::GetStringIDs(std::set<std::string>& ids) const
{
    // Collects IDs without the edge, and the set merges repeats: "{r}:left+{r}:top" yields just
    // "r".
    if (m_kind == Leaf && !m_variableID.empty())
        ids.insert(m_variableID);
    if (m_left)
        m_left->GetStringIDs(ids);
    if (m_right)
        m_right->GetStringIDs(ids);
}

double COperation::opAbs(double a)
{
    return std::fabs(a);
}

double COperation::opSqrt(double a)
{
    // A negative argument gives not-a-number, which CEquation::ToInt turns into 0.
    return std::sqrt(a);
}

double COperation::opSin(double a)
{
    // The angle is in radians: sin(_pi/2) gives 1.
    return std::sin(a);
}

double COperation::opCos(double a)
{
    return std::cos(a);
}

double COperation::opMin(double a, double b)
{
    // A comparison with not-a-number is false, so b is returned if either argument is one; opMax
    // behaves alike.
    return a < b ? a : b;
}

double COperation::opMax(double a, double b)
{
    return a > b ? a : b;
}
