#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>

// One node of a parsed expression: an operator with two operands, a function
// of one or two arguments, or a leaf (a number, a named constant or a
// variable reference "{id}", "{id}:edge"). Parsing never fails: text that
// the language does not cover reads as 0 or as the number it begins with.
class COperation {
public:
    enum Kind { Add = 0, Subtract = 1, Multiply = 2, Divide = 3, Power = 4, Function1 = 5, Function2 = 6, Leaf = 7 };

    using OneArgument = double (*)(double);
    using TwoArguments = double (*)(double, double);

    // The names that the parser knows, exact and case-sensitive.
    struct MapContainer {
        MapContainer();
        std::map<std::string, OneArgument> functions1;
        std::map<std::string, TwoArguments> functions2;
        std::map<std::string, double> constants;
    };
    static const MapContainer m_mapContainer;

    // Deeper nesting than this (brackets, functions, signs or a very long
    // chain of operators) makes the whole expression read as 0 instead of
    // recursing without bound. Brackets are counted in one pass over the
    // text before anything is split, and enclosing brackets are peeled in
    // one pass however many layers there are.
    static constexpr int kMaxDepth = 200;

    explicit COperation(const std::string& text);
    virtual ~COperation() = default;
    COperation(const COperation&) = delete;
    COperation& operator=(const COperation&) = delete;

    // values maps value keys to the latest values; may be null.
    double Evaluate(const std::map<std::string, double>* values) const;
    void Reduce();
    void GetStringIDs(std::set<std::string>& ids) const;

    static double opAbs(double a);
    static double opSqrt(double a);
    static double opSin(double a);
    static double opCos(double a);
    static double opMin(double a, double b);
    static double opMax(double a, double b);

protected:
    explicit COperation(double constant);
    COperation(const std::string& text, int depth, bool& tooDeep);

    double Evaluate(double a, double b) const;
    bool IsConstant() const;
    void ParseConstant(const std::string& text);
    bool FindOperation(std::string& text, std::size_t& split);

    static void FindPositions(const std::string& text, std::size_t& power, std::size_t& multiply,
                              std::size_t& divide, std::size_t& plus, std::size_t& minus);
    static bool FindComma(const std::string& text, std::size_t& position);
    static bool IsBracketEnclosed(const std::string& text);
    static bool NestsTooDeep(const std::string& text);
    // Removes the brackets that enclose the whole text (and whitespace
    // around them), however many layers.
    static void PeelBrackets(std::string& text);
    static void TrimWhitespace(std::string& text);
    static bool IsWhitespace(const char& c);

private:
    void Parse(std::string text, int depth, bool& tooDeep);
    bool ParseSign(const std::string& text, int depth, bool& tooDeep);
    void ParseLeaf(const std::string& text);
    void BecomeConstant(double value);
    void ReduceOperand(std::unique_ptr<COperation>& operand);

    int m_kind = Leaf;
    std::string m_variableID;
    std::string m_valueKey;
    std::unique_ptr<COperation> m_left;
    std::unique_ptr<COperation> m_right;
    OneArgument m_function1 = nullptr;
    TwoArguments m_function2 = nullptr;
    double m_constant = 0.0;
};
