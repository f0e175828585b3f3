// A decimal box with an up/down control beside it. The box takes any text, so that a number out
// of range or a non-number reaches the handler that refuses it; only the arrows keep to the range.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class PageNumberBox : public QWidget {
    Q_OBJECT
  public:
    // The box is named `name`, the arrows `name` + "Up" and `name` + "Down".
    explicit PageNumberBox(const QString& name, QWidget* parent = nullptr);

    QLineEdit* Box() const { return box_; }
    void SetRange(int minimum, int maximum);
    // Steps from the number in the box; a box that holds no number starts at the minimum.
    void Step(int delta);

  private:
    QToolButton* Arrow(Qt::ArrowType type, const QString& name, int delta);

    QLineEdit* box_;
    int minimum_ = 0;
    int maximum_ = 0;
};
