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
        m_columnRead = false;
        renewKept();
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

KeptCalculations& CParserMgr::kept()
{
    if (m_depth == 0)
        renewKept();
    return m_kept;
}

void CParserMgr::renewKept()
{
    if (m_keeping == 0)
        m_kept.clear();
    else
        m_kept.clearIfChanged();
}

void CParserMgr::endKeeping()
{
    if (m_keeping > 0)
        --m_keeping;
    // An evaluation under way still reads what it kept; the next one drops it.
    if (m_keeping == 0 && m_depth == 0)
        m_kept.clear();
}

ParserLease::ParserLease(CParserMgr& manager) : m_manager(manager), m_parser(manager.GetParser()) {}

ParserLease::~ParserLease()
{
    if (m_parser)
        m_manager.ReleaseParser();
}

KeptValuesScope::KeptValuesScope(CParserMgr& manager) : m_manager(manager)
{
    m_manager.beginKeeping();
}

KeptValuesScope::~KeptValuesScope()
{
    m_manager.endKeeping();
}
