/*
 * Builds a line edit with up and down tool buttons stacked to its right. Each arrow calls Step
 * with +1 or -1, which parses the box text, adds the delta and clamps the result to the minimum
 * and maximum. Until SetRange is called, both limits are 0.
 */
#include "PageNumberBox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Conversions.h"

PageNumberBox::PageNumberBox(const QString& name, QWidget* parent)
    : QWidget(parent), box_(new QLineEdit) {
    box_->setObjectName(name);
    box_->setMaximumWidth(40);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(Arrow(Qt::UpArrow, name + "Up", 1));
    arrows->addWidget(Arrow(Qt::DownArrow, name + "Down", -1));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(box_);
    layout->addLayout(arrows);
}

QToolButton* PageNumberBox::Arrow(Qt::ArrowType type, const QString& name, int delta) {
    auto* arrow = new QToolButton;
    arrow->setObjectName(name);
    arrow->setArrowType(type);
    // Holding an arrow repeats clicks, and each click steps by one.
    arrow->setAutoRepeat(true);
    arrow->setFixedSize(16, 11);
    connect(arrow, &QToolButton::clicked, this, [this, delta] { Step(delta); });
    return arrow;
}

void PageNumberBox::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void PageNumberBox::Step(int delta) {
    int value = minimum_;
    // Text that does not parse counts as the minimum.
    if (!ParseWholeNumber(box_->text().toStdString(), value)) value = minimum_;
    // Widening to long long keeps a value at INT_MAX from overflowing before the clamp. For
    // example, "255" with a maximum of 255 stays 255 on Up; "abc" with a minimum of 0 becomes 1 on
    // Up and 0 on Down.
    long long stepped = static_cast<long long>(value) + delta;
    box_->setText(QString::number(std::clamp<long long>(stepped, minimum_, maximum_)));
}
