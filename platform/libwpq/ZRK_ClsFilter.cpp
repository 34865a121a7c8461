/*
 * Stores the filter's settings and counts days roughly: year 2024, month 3, day 15 gives 738760 +
 * 90 + 15 = 738865.
 */
#include "ZRK_ClsFilter.h"

ZRK_ClsFilter::ZRK_ClsFilter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params)
    : m_config(config), m_userConfig(userConfig), m_params(params)
{
}

uint32_t ZRK_ClsFilter::CalcDays(const tagZRK_DATE* date)
{
    return uint32_t(date->year) * 365u + uint32_t(date->month) * 30u + uint32_t(date->day);
}
