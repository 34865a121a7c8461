#pragma once
// The page group of the classify page ("classify").
#include "web/ZRK_ClsWebSrvPages.h"

struct tagZRK_HTTP_WEB_DATA;

class ZRK_ClsWebSrvClassify : protected ZRK_ClsWebSrvPages
{
  public:
    using ZRK_ClsWebSrvPages::ZRK_ClsWebSrvPages;

    int Classify(tagZRK_HTTP_WEB_DATA* context);
};
