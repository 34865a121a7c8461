#include "ZRK_ClsFinder.h"

#include "ZRK_String.h"

ZRK_ClsFinder::ZRK_ClsFinder(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params)
    : m_config(config), m_userConfig(userConfig), m_params(params)
{
}

void ZRK_ClsFinder::SetStatusString(const char* text)
{
    ZRK_SetText(m_statusString, text);
}
