/*
 * Serves a view from a LineList that other code edits in place; shownCount_ is the row count the
 * view was last told and moves only inside a model reset.
 */
#include "app/line_list_model.h"

#include "files/cp1251.h"
#include "text/line_order.h"

namespace krt {

LineListModel::LineListModel(LineList& lines, QObject* parent)
    : QAbstractListModel(parent), lines_(lines), shownCount_(lines.count()) {}

int LineListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownCount_;
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
    // The store may already be shorter than shownCount_ before reload() runs, so the row is
    // checked against the store itself.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= lines_.count())
        return {};
    return FromCp1251(lines_.get(index.row()));
}

void LineListModel::reload() {
    beginResetModel();
    if (sorted_)
        SortLines(lines_);
    shownCount_ = lines_.count();
    endResetModel();
}

void LineListModel::linesEdited() {
    // An edited text may belong elsewhere in sorted order, so that mode resets even at an equal
    // count.
    if (sorted_ || lines_.count() != shownCount_) {
        reload();
        return;
    }
    if (shownCount_ > 0)
        emit dataChanged(index(0), index(shownCount_ - 1), {Qt::DisplayRole});
}

void LineListModel::setSorted(bool sorted) {
    if (sorted == sorted_)
        return;
    sorted_ = sorted;
    if (sorted_)
        reload();
}

} // namespace krt
