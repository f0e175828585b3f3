#pragma once

#include "QVPropertyPage.h"

// placeholder
class CQVPropPage_General : public QVPropertyPage {
    Q_OBJECT
public:
    explicit CQVPropPage_General(PageContext context) : QVPropertyPage(context, "General") {}
};
