#pragma once

#include "Measurements/KeptCalculations.h"

#include <muParser.h>

#include <cstddef>
#include <deque>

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

    // The current column, noted as read: what is being solved then may give
    // another value in another column.
    int useColumn()
    {
        m_columnRead = true;
        return m_column;
    }
    bool columnRead() const { return m_columnRead; }
    void setColumnRead(bool read) { m_columnRead = read; }

    // What the calculations named by formulas gave. It lasts while the
    // outermost evaluation does, or while a KeptValuesScope is open: then it
    // serves every evaluation in it, and is dropped as soon as a measured
    // value or the calculations change.
    KeptCalculations& kept();
    void beginKeeping() { ++m_keeping; }
    void endKeeping();

private:
    // Outside an evaluation: what is kept is dropped, or, while a scope is
    // open, dropped when out of date.
    void renewKept();

    std::deque<mu::Parser> m_parsers;
    std::size_t m_depth = 0;
    int m_fetus = -1;
    int m_column = -1;
    bool m_columnRead = false;
    int m_keeping = 0;
    KeptCalculations m_kept;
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

// Keeps what the calculations gave over every evaluation of its time, as one
// update of a worksheet solves calculation after calculation that name the
// same ones below them.
class KeptValuesScope {
public:
    explicit KeptValuesScope(CParserMgr& manager);
    KeptValuesScope(const KeptValuesScope&) = delete;
    KeptValuesScope& operator=(const KeptValuesScope&) = delete;
    ~KeptValuesScope();

private:
    CParserMgr& m_manager;
};
