/*
 * Builds a titled grid of radio buttons whose ids in one QButtonGroup are their positions in the
 * item list, so reading, selecting and the clicked signal share the same indexes.
 */
#include "app/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace krt {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 0, 2, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    // Items fill the first column top to bottom, then the next, as a radio group lays them out.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        group_->addButton(b, i);
        // Five items in two columns make three rows, so item 4 lands in row 1, column 1.
        grid->addWidget(b, i % rows, i / rows);
    }
    // idClicked follows clicks, not setChecked, so setItemIndex stays silent.
    connect(group_, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

int RadioGroup::itemIndex() const {
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int i) {
    if (i < 0 || i >= count()) {
        if (QAbstractButton* b = group_->checkedButton()) {
            // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted
            // just for this change.
            group_->setExclusive(false);
            b->setChecked(false);
            group_->setExclusive(true);
        }
        return;
    }
    group_->button(i)->setChecked(true);
}

int RadioGroup::count() const {
    return static_cast<int>(group_->buttons().size());
}

QRadioButton* RadioGroup::button(int i) const {
    return qobject_cast<QRadioButton*>(group_->button(i));
}

} // namespace krt
