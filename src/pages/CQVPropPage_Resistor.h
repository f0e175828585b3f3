#pragma once

#include "QVPropertyPage.h"

// The manual resistor control tab; its controls are not built yet.
class CQVPropPage_Resistor : public QVPropertyPage {
    Q_OBJECT
  public:
    explicit CQVPropPage_Resistor(PageContext context)
        : QVPropertyPage(context, "Manual Resistor Control") {}
};
