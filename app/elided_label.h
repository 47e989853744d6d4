#pragma once

// A one-line label that never widens its window: a text longer than the label's room is painted
// shortened in the middle ("Отчёт записан: /home/…/norvik2.rep"), while text() keeps the whole
// text, which the tooltip and the accessible description show as well.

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

  public slots:
    /// Sets the whole text, the tooltip and the accessible description. Set the text through
    /// this class (QLabel::setText is not virtual) so that the three stay the same.
    void setText(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace krt
