#pragma once

// The window's page "Проверка": the map check's findings and the fairness table of the races,
// worked out anew from the two lists after every command that changes them, with the table's
// distances straight or the shorter way round the map's joined edges as the page's choice says,
// their export as CSV or as a text file, and the status line beside the pointer readout, which
// shows the lists' counts, the count of errors and warnings, and what the last command did.

#include "app/window_hooks.h"
#include "check/fairness.h"
#include "check/map_check.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QDialog>
#include <QFutureWatcher>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class QTabWidget;
class QTableView;

namespace krt {

class Dialogs;
class Game;

/// The fairness table for a QTableView: race, cluster, X, Y and every value column, then the
/// min/max line. Sorting (through FairnessSortModel) goes by the values, not by their text. A
/// value more than 20 % below the median is shaded and ends in "*", as the table's caption
/// says.
class FairnessModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    /// Columns before the value columns: race, cluster, X, Y.
    static constexpr int LeadColumns = 4;
    /// The role that holds a cell's value for sorting (a double; the race number for races).
    static constexpr int SortRole = Qt::UserRole;
    /// True on the min/max line.
    static constexpr int SummaryRole = Qt::UserRole + 1;

    /// The columns the page shows of the table: the race, the distance to the nearest rival
    /// home world and the race's own share; the others are in the whole table's window.
    static bool IsCompactColumn(int column);

    explicit FairnessModel(QObject* parent = nullptr);
    void setTable(FairnessTable table);
    const FairnessTable& table() const { return table_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    FairnessTable table_;
};

/// The findings for a QListView, converted only for the rows the view shows: a list of
/// thousands of findings is replaced in one step, without an item per finding.
class FindingsModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit FindingsModel(QObject* parent = nullptr);
    void setFindings(std::vector<Finding> findings);
    const std::vector<Finding>& findings() const { return findings_; }

    /// One row per finding; one row "Замечаний нет" when there is none.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    std::vector<Finding> findings_;
    QIcon icons_[3];
};

/// Sorts the races by the sort role and keeps the min/max line last in either order.
class FairnessSortModel : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

  protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

/// The whole fairness table, every column, in a window of its own beside the main window. It
/// is made once and hidden when closed, so it keeps its size for the rest of the run.
class FairnessWindow : public QDialog {
    Q_OBJECT
  public:
    FairnessWindow(FairnessModel* model, QWidget* parent);
    /// The caption over the table, which says how it measures.
    QLabel* LabelBalanceFull;
    QTableView* TV_BalanceFull;
};

class CheckPage : public QWidget {
    Q_OBJECT
  public:
    /// Checks `game`'s lists with the parameters the hooks read from the controls; `notebook` is
    /// the notebook the page is shown in (the table is made only while the page is its current
    /// one).
    CheckPage(Game& game, Dialogs& dialogs, WindowHooks hooks, QTabWidget* notebook,
              QWidget* parent = nullptr);

    /// Checks the window's lists with the controls' values of the moment, shows the findings,
    /// the table (while the page is the notebook's current one or the whole table's window is
    /// open; else it is emptied and made when either is opened) and the counts on the status
    /// line.
    void refresh();
    /// The last command's result, shown on the status line after the counts; empty for none.
    /// With `withErrors`, the count of errors the check finds is added to it
    /// ("; проверка нашла ошибки: N") once the check of the lists is known.
    void setLastResult(const QString& text, bool withErrors = false);
    QString lastResult() const;
    /// True while the check of a large map runs in the background (see refresh).
    bool checking() const { return pending_; }
    /// A command that changes the lists begins: the check in the background, whose result its
    /// refresh will overtake, stops at its next step and gives its memory back, instead of
    /// holding it beside the command's. The command must refresh when it ends.
    void overtaken();
    /// The line count (clusters and planets) from which refresh checks in the background;
    /// smaller maps are checked at once. Tests set it low.
    static void setBackgroundFrom(int lines);
    /// Called on the worker before each background check starts (none by default): tests hold
    /// a check there to meet it while it runs.
    static void setBeforeBackgroundCheck(std::function<void()> call);

    const std::vector<Finding>& findings() const { return findingsModel_->findings(); }
    FindingCounts counts() const { return counts_; }
    /// The whole status line as it is shown.
    QString statusText() const;

    /// "Сохранить таблицу в CSV": asks for a file and writes the table there (UTF-8).
    void saveTableCsv();
    /// "Сохранить замечания в CSV": asks for a file and writes the findings there (UTF-8).
    void saveFindingsCsv();
    /// "Записать текстом": the findings and the table as text lines in the program's folder,
    /// the report's file name with ".check.txt".
    void writeTextFile();
    /// Selects the first line a finding concerns in its list and shows that list.
    void showFindingLine(int row);
    /// Selects the cluster of the table's row `row` (of the model, not of a sorted view) in
    /// "Кластеры", where the map rings it; the page stays on show. Nothing for the min/max line.
    void selectRaceCluster(int row);
    /// "Вся таблица…": shows the whole table's window (made on first use) and brings it to
    /// the front.
    void showFullTable();
    /// The whole table's window; null until it is first shown.
    FairnessWindow* fullTable() const { return fullTable_; }
    /// The path writeTextFile writes.
    QString textFilePath() const;

    /// How the fairness table measures its distances: straight lines within the map unless the
    /// page's choice CB_BalanceWrap asks for the way round the joined edges. Not stored.
    MapDistance tableDistance() const;
    void setTableDistance(MapDistance distance);

    QListView* LB_Check;
    QLabel* LabelBalance;
    QTableView* TV_Balance;
    /// The table's distances the shorter way round the map's joined edges (off: straight).
    QCheckBox* CB_BalanceWrap;
    QPushButton* BtnBalanceFull;
    QPushButton* BtnBalanceCsv;
    QPushButton* BtnCheckCsv;
    QPushButton* BtnCheckText;

    /// What one check of the lists gives.
    struct Outcome;

  signals:
    /// The status line beside the pointer readout reads `text` now (see statusText).
    void statusLineChanged(const QString& text);

  private:
    /// Checks at once, or in the background when the lists are long and `mayWait` allows.
    void refreshWith(bool withTable, bool mayWait = false);
    void apply(Outcome outcome);
    /// Refreshes, asks for the file, then writes what `csvText` gives (Windows-1251) as UTF-8.
    void saveCsv(const QString& caption, const QString& bareName,
                 const std::function<std::string()>& csvText);
    void showStatusLine();
    /// Whether the table is on show: the page is the notebook's current one, or the whole
    /// table's window is open.
    bool tableWanted() const;
    /// Hides in TV_Balance the columns the compact table leaves to the whole table.
    void showCompactColumns();
    /// A click or Enter on a row of `view` (over `sorted`) selects that race's cluster.
    void followRows(QTableView* view, QSortFilterProxyModel* sorted);
    /// The captions over both tables say how they measure.
    void showTableHeader();

    Game& game_;
    Dialogs& dialogs_;
    WindowHooks hooks_;
    QTabWidget* notebook_;
    FairnessModel* model_;
    FairnessSortModel* sorted_;
    FindingsModel* findingsModel_;
    FindingCounts counts_;
    int races_ = 0, clusters_ = 0, planets_ = 0;
    bool checked_ = false;
    QString lastResult_;
    bool withErrors_ = false;
    /// A background check is running; its result counts only while `generation_` is still the
    /// one it started with (a newer refresh makes it stale).
    bool pending_ = false;
    quint64 generation_ = 0;
    QFutureWatcher<void>* watcher_;
    /// Set to stop the check in the background at its next step.
    std::shared_ptr<std::atomic<bool>> stop_;
    FairnessWindow* fullTable_ = nullptr;
};

/// "1 раса", "2 расы", "5 рас": the Russian plural of a count, with the count.
QString CountedWord(qint64 n, const QString& one, const QString& few, const QString& many);

} // namespace krt
