#pragma once

#include "QVPropertyPage.h"

// placeholder
class CQVPropPage_2Wire : public QVPropertyPage {
    Q_OBJECT
public:
    explicit CQVPropPage_2Wire(PageContext context) : QVPropertyPage(context, "2-wire") {}
};
