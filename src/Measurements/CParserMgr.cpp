#include "Measurements/CParserMgr.h"

#include "Measurements/FormulaFunctions.h"
#include "Measurements/MeasurementTagValue.h"

#include <muParser.h>

CParserMgr::CParserMgr() = default;

CParserMgr::~CParserMgr() = default;

mu::Parser* CParserMgr::GetParser()
{
    if (m_parsers.size() >= kMaxDepth)
        return nullptr;
    mu::Parser& parser = m_parsers.emplace_back();
    parser.AddValIdent(&MeasurementTagValue::recognize);
    FormulaFunctions::define(parser);
    return &parser;
}

void CParserMgr::ReleaseParser()
{
    if (!m_parsers.empty())
        m_parsers.pop_back();
}

ParserLease::ParserLease(CParserMgr& manager) : m_manager(manager), m_parser(manager.GetParser()) {}

ParserLease::~ParserLease()
{
    if (m_parser)
        m_manager.ReleaseParser();
}
