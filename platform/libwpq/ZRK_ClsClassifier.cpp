#include "ZRK_ClsClassifier.h"

ZRK_ClsClassifier::ZRK_ClsClassifier(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                                     ZRK_SearchRuleSet* customRules)
    : m_config(config), m_userConfig(userConfig), m_params(params), m_customRules(customRules), m_command(userConfig)
{
}

// The worker is stopped by the class that runs it; the base waits for it too.
ZRK_ClsClassifier::~ZRK_ClsClassifier() = default;
