#include "Measurements/CIMTMmt.h"

const unsigned char* CIMTMmt::m_data = nullptr;
int CIMTMmt::m_width = 0;
int CIMTMmt::m_height = 0;
const unsigned char* CIMTMmt::m_mask = nullptr;

void CIMTMmt::SetIMTInputData(const unsigned char* data, int width, int height)
{
    m_data = data;
    m_width = width;
    m_height = height;
}

void CIMTMmt::SetInputDataMask(const unsigned char* mask)
{
    m_mask = mask;
}
