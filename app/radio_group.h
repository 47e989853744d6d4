#pragma once

// A titled group of radio buttons laid out in columns, read and set by its 0-based item index.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace krt {

class RadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    RadioGroup(const QString& title, const QStringList& items, int columns,
               QWidget* parent = nullptr);

    /// The selected item, -1 when none.
    int itemIndex() const;
    /// Selects item i (-1: none). Does not emit clicked().
    void setItemIndex(int i);
    int count() const;
    QRadioButton* button(int i) const;

  signals:
    /// The user clicked item i.
    void clicked(int i);

  private:
    QButtonGroup* group_;
};

} // namespace krt
