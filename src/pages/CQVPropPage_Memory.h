#pragma once

#include "QVPropertyPage.h"

// placeholder
class CQVPropPage_Memory : public QVPropertyPage {
    Q_OBJECT
public:
    explicit CQVPropPage_Memory(PageContext context) : QVPropertyPage(context, "Memory") {}
};
