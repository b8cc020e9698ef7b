#include "Measurements/CParserMgr.h"

#include "Measurements/FormulaFunctions.h"
#include "Measurements/MeasurementTagValue.h"

#include <muParser.h>

CParserMgr::CParserMgr() = default;

CParserMgr::~CParserMgr() = default;

mu::Parser* CParserMgr::GetParser()
{
    if (m_depth >= kMaxDepth)
        return nullptr;
    if (m_depth == 0) {
        m_kept.clear();
        m_keptInColumn.clear();
    }
    // Making a parser costs far more than parsing a formula, so parsers are
    // kept for the next evaluation at their depth; only the variables that an
    // earlier user pointed at its own locals are dropped.
    if (m_depth < m_parsers.size()) {
        mu::Parser& parser = m_parsers[m_depth++];
        parser.ClearVar();
        return &parser;
    }
    mu::Parser& parser = m_parsers.emplace_back();
    parser.AddValIdent(&MeasurementTagValue::recognize);
    FormulaFunctions::define(parser);
    ++m_depth;
    return &parser;
}

void CParserMgr::ReleaseParser()
{
    if (m_depth > 0)
        --m_depth;
}

const std::vector<double>* CParserMgr::keptValues(const std::wstring& calculation, int fetus) const
{
    if (m_depth == 0)
        return nullptr;
    const auto found = m_kept.find({calculation, fetus});
    return found == m_kept.end() ? nullptr : &found->second;
}

void CParserMgr::keepValues(const std::wstring& calculation, int fetus, std::vector<double> values)
{
    if (m_depth > 0)
        m_kept.insert_or_assign({calculation, fetus}, std::move(values));
}

const double* CParserMgr::keptValue(const std::wstring& calculation, int fetus, int column) const
{
    if (m_depth == 0)
        return nullptr;
    const auto found = m_keptInColumn.find({calculation, fetus, column});
    return found == m_keptInColumn.end() ? nullptr : &found->second;
}

void CParserMgr::keepValue(const std::wstring& calculation, int fetus, int column, double value)
{
    if (m_depth > 0)
        m_keptInColumn.insert_or_assign({calculation, fetus, column}, value);
}

ParserLease::ParserLease(CParserMgr& manager) : m_manager(manager), m_parser(manager.GetParser()) {}

ParserLease::~ParserLease()
{
    if (m_parser)
        m_manager.ReleaseParser();
}
