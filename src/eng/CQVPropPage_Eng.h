#pragma once

#include "QVPropertyPage.h"

// The engineering page, built with the tabbed dialog but never shown as a tab.
class CQVPropPage_Eng : public QVPropertyPage {
    Q_OBJECT
  public:
    explicit CQVPropPage_Eng(PageContext context) : QVPropertyPage(context, "Engineering") {}
};
