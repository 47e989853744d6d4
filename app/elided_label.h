#pragma once

// A one-line label that never widens its window: a text longer than the label's room is painted
// shortened in the middle ("Отчёт записан: /home/…/norvik2.rep"), while text() keeps the whole
// text, which the label's tooltip shows whole (unless a tooltip of its own is set).

#include <QLabel>

namespace krt {

class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    /// The room the label asks for: a few characters, whatever the text's length.
    QSize minimumSizeHint() const override;
    /// The text as painted at the label's present width: whole when it fits, else shortened
    /// in the middle.
    QString shownText() const;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace krt
