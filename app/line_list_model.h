#pragma once

// A list view's model over a LineList that the window owns. The LineList stays the one store:
// the model converts only the rows the view asks for (Windows-1251 to Unicode), so a list of
// 100 000 lines shows at once with no item per line. Core code changes the LineList directly
// and then calls reload().

#include "text/line_list.h"

#include <QAbstractListModel>

namespace krt {

class LineListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit LineListModel(LineList& lines, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    LineList& lines() { return lines_; }
    const LineList& lines() const { return lines_; }

    /// The lines may have changed in any way: the view shows them anew and loses its
    /// selection. In the sorted mode the lines are sorted first.
    void reload();
    /// Only the text of lines changed, their count did not: the selection is kept.
    /// Falls back to reload() when the count did change.
    void linesEdited();

    /// The sorted mode: switching it on sorts the lines; while it is on, every reload() sorts
    /// them again. Switching it off keeps the present order.
    void setSorted(bool sorted);
    bool sorted() const { return sorted_; }

  private:
    LineList& lines_;
    int shownCount_ = 0;
    bool sorted_ = false;
};

} // namespace krt
