#pragma once

#include "QVPropertyPage.h"

// The real-time monitor tab; its controls are not built yet.
class CQVPropPage_RealTime : public QVPropertyPage {
    Q_OBJECT
  public:
    explicit CQVPropPage_RealTime(PageContext context) : QVPropertyPage(context, "Real-time") {}
};
