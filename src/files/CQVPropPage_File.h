#pragma once

#include "QVPropertyPage.h"

// The File tab (dumps, programming, templates); its controls are not built yet.
class CQVPropPage_File : public QVPropertyPage {
    Q_OBJECT
  public:
    explicit CQVPropPage_File(PageContext context) : QVPropertyPage(context, "File") {}
};
