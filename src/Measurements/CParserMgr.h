#pragma once

#include <muParser.h>

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// The pool of formula parsers. Use is strictly nested: an evaluation that
// needs another formula inside it takes its own parser and gives it back
// before the outer one goes on, so the pool's depth is the nesting of
// evaluations. Parsers live in a double-ended queue, whose end can grow
// without moving the parsers an outer evaluation still holds; a parser given
// back stays for the next evaluation at its depth.
class CParserMgr {
public:
    // Deeper nesting than this is a formula that reaches itself again.
    static constexpr std::size_t kMaxDepth = 64;

    CParserMgr();
    CParserMgr(const CParserMgr&) = delete;
    CParserMgr& operator=(const CParserMgr&) = delete;
    virtual ~CParserMgr();

    // A configured parser without variables on top of the pool; null when
    // the nesting is already kMaxDepth deep.
    mu::Parser* GetParser();
    // Drops the top parser.
    void ReleaseParser();
    std::size_t depth() const { return m_depth; }

    int getFetus() const { return m_fetus; }
    int getColumn() const { return m_column; }
    void setFetus(int fetus) { m_fetus = fetus; }
    void setColumn(int column) { m_column = column; }

    // A calculation's values over the worksheet's columns, kept while the
    // outermost evaluation lasts: a statistic of a calculation whose formula
    // holds a statistic of another then solves each calculation once per
    // evaluation, not once per column at every level. Null when not kept, and
    // always outside an evaluation.
    const std::vector<double>* keptValues(const std::wstring& calculation, int fetus) const;
    void keepValues(const std::wstring& calculation, int fetus, std::vector<double> values);
    // A calculation's value in one fetus and column, kept the same way: a
    // formula that names a calculation's current value beside a statistic of
    // it then solves each level once per column, not down the whole chain.
    const double* keptValue(const std::wstring& calculation, int fetus, int column) const;
    void keepValue(const std::wstring& calculation, int fetus, int column, double value);

private:
    std::deque<mu::Parser> m_parsers;
    std::size_t m_depth = 0;
    int m_fetus = -1;
    int m_column = -1;
    std::map<std::pair<std::wstring, int>, std::vector<double>> m_kept;
    std::map<std::tuple<std::wstring, int, int>, double> m_keptInColumn;
};

// Takes a parser for one scope and gives it back on every way out.
class ParserLease {
public:
    explicit ParserLease(CParserMgr& manager);
    ParserLease(const ParserLease&) = delete;
    ParserLease& operator=(const ParserLease&) = delete;
    ~ParserLease();

    mu::Parser* get() const { return m_parser; }

private:
    CParserMgr& m_manager;
    mu::Parser* m_parser;
};
