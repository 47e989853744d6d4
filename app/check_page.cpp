/*
 * Checks the map's clusters and planets and shows the outcome as a list of findings, a table
 * comparing the races' starts and a status text. A refresh reads the controls and lists, runs
 * CheckReading() and hands the Outcome to apply(), which fills the models. Small maps are checked
 * at once; large ones may go to a worker with copies, where a generation counter and a stop flag
 * decide whether the result still counts. The table is worked out while it is on show or for an
 * export. Both table views sort one shared FairnessModel through proxies of their own, so view
 * rows must be mapped back before they index the table.
 */
#include "app/check_page.h"

#include "app/dialogs.h"
#include "app/free_memory.h"
#include "app/window_hooks.h"
#include "check/check_text.h"
#include "check/texts.h"
#include "files/cp1251.h"
#include "files/text_file.h"
#include "game/check_params.h"
#include "game/game.h"
#include "generator/cluster_generator.h"
#include "report/report_assembly.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

namespace krt {

namespace {

QString Text(std::string_view cp1251) {
    return FromCp1251(cp1251);
}

// Marked cells: a light red behind dark text, readable in light and dark palettes alike.
const QColor kLowBackground(255, 205, 205);
const QColor kLowText(0, 0, 0);

} // namespace

// Picks the Russian plural form from the last two digits: 21 takes `one`, 22 takes `few`, 25 and
// 20 take `many`. The teens are tested first, since 11 to 14 end in 1 to 4 but take `many`, and so
// does 111 (111 % 100 = 11). A negative n has negative remainders, which match no case and give
// `many`.
QString CountedWord(qint64 n, const QString& one, const QString& few, const QString& many) {
    const qint64 tens = n % 100, units = n % 10;
    const QString& word = (tens >= 11 && tens <= 14)   ? many
                          : units == 1                 ? one
                          : (units >= 2 && units <= 4) ? few
                                                       : many;
    return QString::number(n) + QLatin1Char(' ') + word;
}

// ---- the findings model ---------------------------------------------------------------------

FindingsModel::FindingsModel(QObject* parent) : QAbstractListModel(parent) {
    QStyle* style = QApplication::style();
    // The order of the three icons must match the numeric values of a finding's severity, because
    // data() uses the severity as the index.
    icons_[0] = style->standardIcon(QStyle::SP_MessageBoxCritical);
    icons_[1] = style->standardIcon(QStyle::SP_MessageBoxWarning);
    icons_[2] = style->standardIcon(QStyle::SP_MessageBoxInformation);
}

void FindingsModel::setFindings(std::vector<Finding> findings) {
    beginResetModel();
    findings_ = std::move(findings);
    endResetModel();
}

int FindingsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // An empty list still reports one row, which carries the "no findings" text. The row count is
    // therefore not the number of findings, and code that takes a row from the view must check it
    // against the findings themselves.
    return findings_.empty() ? 1 : static_cast<int>(findings_.size());
}

QVariant FindingsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // This return must come before the lookup below: the placeholder row has no finding behind it,
    // so findings_[0] would read past the end.
    if (findings_.empty())
        return role == Qt::DisplayRole ? Text(texts::NoFindings) : QVariant();
    const Finding& f = findings_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return FromCp1251(FindingLine(f));
    case Qt::DecorationRole:
        return icons_[static_cast<int>(f.severity)];
    case Qt::ToolTipRole: {
        // The whole text, which a narrow list cuts, and the lines it concerns.
        const std::string places = FindingPlaces(f);
        return FromCp1251(FindingLine(f) + (places.empty() ? "" : "\n" + places));
    }
    default:
        return {};
    }
}

// ---- the table model ------------------------------------------------------------------------

bool FairnessModel::IsCompactColumn(int column) {
    // Value columns are numbered from 0 after the lead columns, so `value` is negative for a lead
    // column. Of the lead columns only the race, column 0, stays in the compact view; the cluster
    // and the coordinates are left to the full table.
    const int value = column - LeadColumns;
    return column == 0 || value == ColumnToRival || value == ColumnShareCount ||
           value == ColumnShareSize || value == ColumnShareResources;
}

FairnessModel::FairnessModel(QObject* parent) : QAbstractTableModel(parent) {}

void FairnessModel::setTable(FairnessTable table) {
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

int FairnessModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || table_.rows.empty())
        return 0;
    // The extra row is the min/max summary. A table without rows gets no summary either, so an
    // uncomputed table shows just its titles.
    return static_cast<int>(table_.rows.size()) + 1;
}

int FairnessModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : LeadColumns + FairnessColumnCount;
}

QVariant FairnessModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const int col = index.column();
    const int value = col - LeadColumns;
    // The summary sits one past the last race row. It has to be recognised and answered completely
    // before table_.rows[row] is read below, where its index would be out of range.
    const bool summary = row == table_.rows.size();
    if (role == SummaryRole)
        return summary;
    if (summary) {
        // The lead columns have no ratio, and their negative `value` must not index minMaxRatio,
        // so an empty optional stands in. The display text then tells the cases apart: an empty
        // string for a lead column, "-" for a value column without a ratio.
        const std::optional<double>& ratio =
            value >= 0 ? table_.minMaxRatio[value] : std::optional<double>();
        if (role == Qt::DisplayRole) {
            if (col == 0)
                return Text(texts::Summary);
            return value >= 0 ? (ratio ? QString::number(*ratio, 'f', 2) : QStringLiteral("-"))
                              : QString();
        }
        if (role == Qt::TextAlignmentRole && col > 0)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::FontRole) {
            QFont f;
            f.setItalic(true);
            return f;
        }
        return {};
    }
    const FairnessRow& r = table_.rows[row];
    switch (role) {
    case Qt::DisplayRole:
        switch (col) {
        case 0:
            return Text(RaceName(r.race));
        case 1:
            return QStringLiteral("N=%1").arg(r.clusterLine);
        case 2:
            return QString::number(r.x, 'f', 2);
        case 3:
            return QString::number(r.y, 'f', 2);
        default:
            // The caption's mark beside the shading: colour alone would not tell it.
            return Text(FairnessCell(value, r.values[value]) + (r.low[value] ? "*" : ""));
        }
    // Sorting uses the raw numbers, not the displayed text: as strings "10.00" would come before
    // "9.00", and "N=10" before "N=9". Races sort by their number, not by their name.
    case SortRole:
        switch (col) {
        case 0:
            return r.race;
        case 1:
            return r.clusterLine;
        case 2:
            return r.x;
        case 3:
            return r.y;
        default:
            // Nothing to measure sorts before every value.
            return r.values[value] ? *r.values[value] : -std::numeric_limits<double>::infinity();
        }
    case Qt::TextAlignmentRole:
        return col == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter)
                        : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // The test for value >= 0 must come first, here and in the two cases below, since a lead
        // column would index `low` with a negative number.
        if (value >= 0 && r.low[value])
            return kLowBackground;
        return {};
    case Qt::ForegroundRole:
        if (value >= 0 && r.low[value])
            return kLowText;
        return {};
    case Qt::ToolTipRole:
        if (value >= 0 && r.low[value])
            return QStringLiteral("Более чем на 20 % ниже медианы всех рас");
        return {};
    default:
        return {};
    }
}

QVariant FairnessModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    // The explanation is added to every column from ColumnShareCount on, so a new value column
    // placed after it would get this text too. Tooltips of the other columns fall through to the
    // switch and repeat the title.
    if (role == Qt::ToolTipRole && section - LeadColumns >= ColumnShareCount)
        return Text(FairnessColumnTitle(section - LeadColumns, table_.distance)) +
               QStringLiteral(": неосвоенные планеты в пределах трёх радиусов кластера от HW "
                              "расы, которые ближе к ней, чем к любой чужой HW");
    switch (section) {
    case 0:
        return Text(texts::ColumnRace);
    case 1:
        return Text(texts::ColumnCluster);
    case 2:
        return QStringLiteral("X");
    case 3:
        return QStringLiteral("Y");
    default:
        return Text(FairnessColumnTitle(section - LeadColumns, table_.distance));
    }
}

bool FairnessSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // The view asks "less" for ascending and the arguments swapped for descending: the min/max
    // line answers so that it comes last either way.
    if (left.data(FairnessModel::SummaryRole).toBool())
        return sortOrder() == Qt::DescendingOrder;
    if (right.data(FairnessModel::SummaryRole).toBool())
        return sortOrder() == Qt::AscendingOrder;
    return left.data(FairnessModel::SortRole).toDouble() <
           right.data(FairnessModel::SortRole).toDouble();
}

// ---- the whole table's window ---------------------------------------------------------------

namespace {

// The table's look in both views: rows by value, the list order until a title is clicked.
void SetUpTableView(QTableView* view, QAbstractItemModel* model) {
    view->setModel(model);
    // Turning sorting on sorts at once by the column the header currently marks; the next call
    // undoes that, so the two must stay in this order.
    view->setSortingEnabled(true);
    view->sortByColumn(-1, Qt::AscendingOrder); // list order until a header is clicked
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab and Shift+Tab leave the table for the next control; the arrow keys move between its
    // cells.
    view->setTabKeyNavigation(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setDefaultSectionSize(56);
    // Long titles wrap onto up to five lines (and are whole in the tooltips).
    QHeaderView* header = view->horizontalHeader();
    header->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    header->setTextElideMode(Qt::ElideNone);
    // Leaves room for five lines of text and a small margin: with a font height of 16 the header
    // is at least 5 * 16 + 6 = 86 pixels high.
    header->setMinimumHeight(5 * view->fontMetrics().height() + 6);
}

// Every column as wide as its values (at least the default width): the titles wrap instead.
void FitColumnsToValues(QTableView* view) {
    // With a default width of 56, a column whose values need 40 pixels gets 56 and one that needs
    // 90 gets 90. The cast is needed because sizeHintForColumn() is public in QAbstractItemView
    // but protected in QTableView; the call is virtual, so the table's own version still runs.
    for (int c = 0; c < view->model()->columnCount(); ++c)
        view->setColumnWidth(
            c, std::max(view->horizontalHeader()->defaultSectionSize(),
                        static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c)));
}

} // namespace

FairnessWindow::FairnessWindow(FairnessModel* model, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FairnessWindow"));
    setWindowTitle(QStringLiteral("Справедливость стартов — вся таблица"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    LabelBalanceFull = new QLabel(Text(texts::TableHeader), this);
    LabelBalanceFull->setObjectName(QStringLiteral("LabelBalanceFull"));
    LabelBalanceFull->setWordWrap(true);
    layout->addWidget(LabelBalanceFull);
    // The window has its own proxy over the page's model: sorting here leaves the page's table in
    // its order, while a new table set in the model reaches both. The model is not owned here and
    // must outlive the window's use of it.
    auto* sorted = new FairnessSortModel(this);
    sorted->setSourceModel(model);
    TV_BalanceFull = new QTableView(this);
    TV_BalanceFull->setObjectName(QStringLiteral("TV_BalanceFull"));
    TV_BalanceFull->setAccessibleName(QStringLiteral("Вся таблица справедливости стартов"));
    SetUpTableView(TV_BalanceFull, sorted);
    // Connected after the view has received the model, so the view's own handling of the reset
    // runs first and the fitted widths are set on the columns it leaves behind.
    connect(sorted, &QAbstractItemModel::modelReset, this,
            [this] { FitColumnsToValues(TV_BalanceFull); });
    layout->addWidget(TV_BalanceFull, 1);
    // Wide enough for a good part of the columns; the user's size is kept while the run lasts.
    resize(960, 420);
}

// ---- the page -------------------------------------------------------------------------------

CheckPage::CheckPage(Game& game, Dialogs& dialogs, WindowHooks hooks, QTabWidget* notebook,
                     QWidget* parent)
    : QWidget(parent), game_(game), dialogs_(dialogs), hooks_(std::move(hooks)),
      notebook_(notebook), watcher_(new QFutureWatcher<void>(this)) {
    setObjectName(QStringLiteral("PageCheck"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("CheckSplitter"));
    split->setHandleWidth(3);
    layout->addWidget(split, 1);

    findingsModel_ = new FindingsModel(this);
    LB_Check = new QListView(split);
    LB_Check->setObjectName(QStringLiteral("LB_Check"));
    LB_Check->setAccessibleName(QStringLiteral("Замечания проверки карты"));
    LB_Check->setToolTip(
        QStringLiteral("Двойной щелчок - выбрать строку в списке кластеров или планет"));
    LB_Check->setModel(findingsModel_);
    LB_Check->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LB_Check->setUniformItemSizes(true);
    connect(LB_Check, &QListView::activated, this,
            [this](const QModelIndex& index) { showFindingLine(index.row()); });
    // Enter and Space on a finding do what a double click does.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Space)}) {
        auto* s = new QShortcut(keys, LB_Check);
        // The keys work only while the list itself has the focus. With a wider context they would
        // also take Enter and Space from the buttons and the table of this page.
        s->setContext(Qt::WidgetShortcut);
        s->setObjectName(QStringLiteral("LB_CheckShowShortcut"));
        connect(s, &QShortcut::activated, this,
                [this] { showFindingLine(LB_Check->currentIndex().row()); });
    }

    auto* balance = new QWidget(split);
    balance->setObjectName(QStringLiteral("BalancePanel"));
    auto* bl = new QVBoxLayout(balance);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(1);
    LabelBalance = new QLabel(Text(texts::TableHeader), balance);
    LabelBalance->setObjectName(QStringLiteral("LabelBalance"));
    LabelBalance->setAccessibleName(QStringLiteral("Справедливость стартов"));
    LabelBalance->setWordWrap(true);
    bl->addWidget(LabelBalance);

    model_ = new FairnessModel(this);
    sorted_ = new FairnessSortModel(this);
    sorted_->setSourceModel(model_);
    TV_Balance = new QTableView(balance);
    TV_Balance->setObjectName(QStringLiteral("TV_Balance"));
    TV_Balance->setAccessibleName(QStringLiteral("Таблица справедливости стартов"));
    SetUpTableView(TV_Balance, sorted_);
    // The compact columns share the page's width, the race's as wide as its names.
    TV_Balance->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Must follow the call above, which sets the mode of all sections and would otherwise
    // overwrite this one.
    TV_Balance->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    showCompactColumns();
    // A reset of the model may show every column again.
    connect(sorted_, &QAbstractItemModel::modelReset, this, &CheckPage::showCompactColumns);
    followRows(TV_Balance, sorted_);
    bl->addWidget(TV_Balance, 1);
    auto* more = new QHBoxLayout;
    CB_BalanceWrap = new QCheckBox(QStringLiteral("Через край карты"), balance);
    CB_BalanceWrap->setObjectName(QStringLiteral("CB_BalanceWrap"));
    CB_BalanceWrap->setToolTip(
        QStringLiteral("Расстояния таблицы кратчайшие, с переходом через край карты (края "
                       "сомкнуты, как у расстановки рас); без отметки — прямые линии в пределах "
                       "карты"));
    CB_BalanceWrap->setAccessibleName(QStringLiteral("Расстояния таблицы через край карты"));
    CB_BalanceWrap->setAccessibleDescription(CB_BalanceWrap->toolTip());
    // The header changes at once, while the figures follow with the refresh, which for a large map
    // may end later. Switching the box from code through setTableDistance() comes through here as
    // well.
    connect(CB_BalanceWrap, &QCheckBox::toggled, this, [this] {
        showTableHeader();
        refresh();
    });
    more->addWidget(CB_BalanceWrap);
    more->addStretch(1);
    BtnBalanceFull = new QPushButton(QStringLiteral("Вся таблица…"), balance);
    BtnBalanceFull->setObjectName(QStringLiteral("BtnBalanceFull"));
    BtnBalanceFull->setToolTip(
        QStringLiteral("Таблица справедливости со всеми столбцами в отдельном окне"));
    BtnBalanceFull->setAccessibleName(BtnBalanceFull->toolTip());
    connect(BtnBalanceFull, &QPushButton::clicked, this, &CheckPage::showFullTable);
    more->addWidget(BtnBalanceFull);
    bl->addLayout(more);
    split->addWidget(LB_Check);
    split->addWidget(balance);
    split->setSizes({120, 200});

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    // The hint doubles as tooltip and accessible name, and the buttons stand in the row in the
    // order of the calls below.
    auto button = [this, buttons](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        buttons->addWidget(b);
        return b;
    };
    BtnBalanceCsv = button("BtnBalanceCsv", QStringLiteral("Таблица CSV"),
                           QStringLiteral("Сохранить таблицу в CSV"));
    BtnCheckCsv = button("BtnCheckCsv", QStringLiteral("Замечания CSV"),
                         QStringLiteral("Сохранить замечания в CSV"));
    BtnCheckText = button("BtnCheckText", QStringLiteral("Текстом"),
                          QStringLiteral("Записать замечания и таблицу текстом в папку отчёта"));
    layout->addLayout(buttons);
    connect(BtnBalanceCsv, &QPushButton::clicked, this, &CheckPage::saveTableCsv);
    connect(BtnCheckCsv, &QPushButton::clicked, this, &CheckPage::saveFindingsCsv);
    connect(BtnCheckText, &QPushButton::clicked, this, &CheckPage::writeTextFile);
}

namespace {
// Maps with fewer lines than this are checked at once; longer ones in the background, so that
// a command over a large map (a check of 140 000 planets takes a fifth of a second) does not
// freeze the window for it.
int gBackgroundFrom = 40000;
std::function<void()> gBeforeBackgroundCheck;
} // namespace

// The threshold is shared by all pages. A value of 0 sends every check that may wait to the
// background, since no count is below 0.
void CheckPage::setBackgroundFrom(int lines) {
    gBackgroundFrom = lines;
}

// Each background check copies the function when it starts, so a change affects later checks only.
// The function runs on the worker thread, before the lists are read, and must not touch widgets.
void CheckPage::setBeforeBackgroundCheck(std::function<void()> call) {
    gBeforeBackgroundCheck = std::move(call);
}

// Everything a check hands back to the page, filled without touching the page itself. An empty
// `table` means that no table was asked for, which apply() treats differently from a table that
// came out without rows.
struct CheckPage::Outcome {
    std::vector<Finding> findings;
    std::optional<FairnessTable> table;
    int races = 0, clusters = 0, planets = 0;
    /// A background check that stopped because a newer one or a command overtook it.
    bool stopped = false;
};

namespace {

// Works on nothing but its arguments, so the window's thread and the worker can both run it. The
// cluster count includes the lines that could not be used; the findings and the table come from
// the same reading and so describe the same state of the map.
CheckPage::Outcome CheckReading(const MapReading& map, bool withTable, MapDistance distance) {
    CheckPage::Outcome out;
    out.findings = CheckMap(map);
    if (withTable)
        out.table = BuildFairnessTable(map, distance);
    out.races = map.params.races;
    out.clusters = static_cast<int>(map.clusters.size() + map.unusableClusterCount);
    out.planets = static_cast<int>(map.planets.size());
    return out;
}

} // namespace

bool CheckPage::tableWanted() const {
    return notebook_->currentWidget() == this || (fullTable_ && fullTable_->isVisible());
}

void CheckPage::refresh() {
    // Lets a large map be checked in the background, so the models and counts may still hold the
    // previous check when this returns.
    refreshWith(tableWanted(), true);
}

void CheckPage::refreshWith(bool withTable, bool mayWait) {
    // The controls and the distance are read here, on the window's thread, and passed to the
    // worker by value; the worker must not ask the widgets itself.
    const CheckParams params = CheckParamsOf(hooks_.readControls());
    const MapDistance distance = tableDistance();
    // Immediate checks take a number too. If a background check started as number 5 and an
    // immediate one then becomes 6, the late result of 5 no longer matches and cannot replace the
    // newer one.
    const quint64 generation = ++generation_;
    // Clusters and planets are counted together: at the initial threshold 39 999 lines are checked
    // at once and 40 000 in the background, unless the caller cannot wait.
    if (!mayWait || game_.clusters.count() + game_.planets.count() < gBackgroundFrom) {
        pending_ = false;
        apply(CheckReading(ReadMap(game_.clusters, game_.planets, params), withTable, distance));
        return;
    }
    // The worker checks copies, so the next command may change the lists at once; a result
    // that a newer refresh has overtaken is dropped when it arrives, and the check it overtook
    // stops at its next step.
    overtaken();
    // Set before the status line is shown, because statusText() chooses the "checking" text by
    // this flag.
    pending_ = true;
    showStatusLine();
    // Shared by the worker, which fills it, and the finished handler, which reads it after the
    // worker has ended. Shared ownership keeps it alive even if the page has moved on to a newer
    // check.
    auto outcome = std::make_shared<Outcome>();
    // Every check gets a flag of its own. With a single common flag, clearing it for the new check
    // could also revive the old one before it had noticed that it should stop.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    stop_ = stop;
    // Drops the handler of the previous check, which would otherwise run again with its old
    // outcome when the new one finishes. The new handler is connected before setFuture(), so that
    // even a very quick finish is noticed.
    watcher_->disconnect(this);
    connect(watcher_, &QFutureWatcher<void>::finished, this, [this, outcome, generation] {
        // A check stopped for a command waits for that command's refresh.
        if (generation == generation_ && !outcome->stopped) {
            // Cleared before apply(), which ends by showing the status line; the other way round
            // the line would go on saying that the check is running.
            pending_ = false;
            apply(std::move(*outcome));
        }
        // The worker's copies of the lists are gone by now.
        ReleaseFreedMemory();
    });
    // The copies share the lists' lines until the window changes them.
    watcher_->setFuture(
        QtConcurrent::run([outcome, stop, clusters = game_.clusters, planets = game_.planets,
                           params, withTable, distance, before = gBeforeBackgroundCheck]() mutable {
            if (before)
                before();
            // A long command's undo lines are being deflated meanwhile: their raw bytes go first
            // (the lines of a million planets take a few seconds).
            WaitForDeflates(std::chrono::seconds(30));
            // The flag is looked at between the steps only. It is tested here because the wait
            // above can be long, and reading the lists would be wasted work once the check has
            // been overtaken.
            if (*stop) {
                outcome->stopped = true;
                return;
            }
            const MapReading map = ReadMap(clusters, planets, params);
            // The reading keeps what it needs of the lines: the copies go before the check's own
            // memory is taken.
            clusters = {};
            planets = {};
            // The last look at the flag: once CheckReading() has begun it runs to its end and
            // leaves `stopped` false. A flag raised after this point does not discard the result;
            // only a newer generation does.
            if (*stop) {
                outcome->stopped = true;
                return;
            }
            *outcome = CheckReading(map, withTable, distance);
        }));
}

// Asks the running background check, if there is one, to stop, and does not wait for it. The
// worker holds its own reference to the flag, so letting go of it here is fine. The generation
// stays the same: a check that stops leaves pending_ set, and the next refresh clears it or starts
// a new check.
void CheckPage::overtaken() {
    if (stop_)
        *stop_ = true;
    stop_.reset();
}

void CheckPage::apply(Outcome outcome) {
    races_ = outcome.races;
    clusters_ = outcome.clusters;
    planets_ = outcome.planets;
    // Counted before the findings are moved into the model below; afterwards the vector can no
    // longer be relied on to hold them.
    counts_ = CountFindings(outcome.findings);
    checked_ = true;
    findingsModel_->setFindings(std::move(outcome.findings));
    // The table is worked out only while the page is shown (and for an export): the status line
    // needs the findings alone, and a command should not pay for a table nobody sees.
    if (outcome.table) {
        model_->setTable(std::move(*outcome.table));
    } else {
        // No rows, but the titles say how the table will measure.
        FairnessTable none;
        // Without this the column titles, which depend on the distance, would ignore the check box
        // while the table is not worked out.
        none.distance = tableDistance();
        model_->setTable(std::move(none));
    }
    showStatusLine();
}

void CheckPage::setLastResult(const QString& text, bool withErrors) {
    lastResult_ = text;
    // Stored rather than evaluated here: whether the error count is added depends on the check,
    // which may end after the command has set its result.
    withErrors_ = withErrors;
    showStatusLine();
}

QString CheckPage::lastResult() const {
    // The count is added only when it belongs to the present map. While a check is pending,
    // counts_ still describes the previous one, so the plain result is shown until apply() brings
    // new numbers.
    if (withErrors_ && checked_ && !pending_ && counts_.errors > 0)
        return lastResult_ + QStringLiteral("; проверка нашла ошибки: %1").arg(counts_.errors);
    return lastResult_;
}

QString CheckPage::statusText() const {
    const QString result = lastResult();
    // Before the first check there are no counts to show, and zeros would look like an empty map,
    // so the line holds just the last command's result.
    if (!checked_ && !pending_)
        return result;
    QString text = pending_ ? QStringLiteral("Проверка карты…")
                            : QStringLiteral("Расы: %1, кластеры: %2, планеты: %3, ошибки: %4, "
                                             "предупреждения: %5")
                                  .arg(races_)
                                  .arg(clusters_)
                                  .arg(planets_)
                                  .arg(counts_.errors)
                                  .arg(counts_.warnings);
    if (!result.isEmpty())
        text += QStringLiteral(" — ") + result;
    return text;
}

void CheckPage::showStatusLine() {
    emit statusLineChanged(statusText());
}

// The findings view has no proxy, so its row is the index of the finding. The bounds test also
// handles the placeholder, whose row 0 is not below a size of 0, and the -1 of a list without a
// current item.
void CheckPage::showFindingLine(int row) {
    const std::vector<Finding>& all = findings();
    if (row < 0 || static_cast<std::size_t>(row) >= all.size())
        return;
    const Finding& f = all[static_cast<std::size_t>(row)];
    if (f.lines.empty())
        return;
    // A finding may concern several lines; the jump goes to the first, and the tooltip lists the
    // places.
    const LineRef& ref = f.lines.front();
    hooks_.revealLine(ref.list, ref.line);
}

void CheckPage::showCompactColumns() {
    for (int c = 0; c < sorted_->columnCount(); ++c)
        TV_Balance->setColumnHidden(c, !FairnessModel::IsCompactColumn(c));
}

void CheckPage::followRows(QTableView* view, QSortFilterProxyModel* sorted) {
    // The row clicked is a position in the sorted view, while selectRaceCluster() needs the row in
    // the table. If sorting has put race row 3 on top, a click on view row 0 maps back to 3.
    const auto follow = [this, sorted](const QModelIndex& index) {
        if (index.isValid())
            selectRaceCluster(sorted->mapToSource(index).row());
    };
    connect(view, &QAbstractItemView::clicked, this, follow);
    connect(view, &QAbstractItemView::activated, this, follow);
}

void CheckPage::selectRaceCluster(int row) {
    const std::vector<FairnessRow>& rows = model_->table().rows;
    // Also turns away the summary line, whose source row equals rows.size() and which has no
    // cluster to select.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return;
    hooks_.selectLine(MapList::Clusters, rows[static_cast<std::size_t>(row)].clusterLine);
}

MapDistance CheckPage::tableDistance() const {
    return CB_BalanceWrap->isChecked() ? MapDistance::WrapAround : MapDistance::Straight;
}

void CheckPage::setTableDistance(MapDistance distance) {
    // A change of state emits `toggled`, which updates the header and refreshes; setting the
    // distance already in force does neither.
    CB_BalanceWrap->setChecked(distance == MapDistance::WrapAround);
}

// Keeps the page's label and that of the separate window in step. The window may not exist yet;
// showFullTable() then copies the current text when it makes it.
void CheckPage::showTableHeader() {
    const QString header = Text(tableDistance() == MapDistance::WrapAround ? texts::TableHeaderWrap
                                                                           : texts::TableHeader);
    LabelBalance->setText(header);
    if (fullTable_)
        fullTable_->LabelBalanceFull->setText(header);
}

void CheckPage::showFullTable() {
    if (!fullTable_) {
        // Made once and reused, so its size and sorting last between openings. It is a child of
        // the top-level window rather than of the page, and it reads the page's model instead of
        // holding a table.
        fullTable_ = new FairnessWindow(model_, window());
        fullTable_->LabelBalanceFull->setText(LabelBalance->text());
        followRows(fullTable_->TV_BalanceFull,
                   qobject_cast<QSortFilterProxyModel*>(fullTable_->TV_BalanceFull->model()));
    }
    // The table is worked out while the page or this window is on show: opened from elsewhere,
    // it is made now.
    const bool made = tableWanted();
    // Needed here as well as on a reset: the model may have been filled before the window existed,
    // and no reset would then fit the columns.
    FitColumnsToValues(fullTable_->TV_BalanceFull);
    fullTable_->show();
    fullTable_->raise();
    fullTable_->activateWindow();
    // `made` had to be read before show(), since the visible window itself makes tableWanted()
    // true. If the page was not on show, the model holds a table without rows, and this refresh
    // fills it.
    if (!made)
        refresh();
}

void CheckPage::saveCsv(const QString& caption, const QString& bareName,
                        const std::function<std::string()>& csvText) {
    // Asks for the table whatever is on show: while the page is hidden the model has no rows, and
    // csvText would write an empty table.
    refreshWith(true);
    const QString path = dialogs_.askSavePath(window(), caption, hooks_.pathInFolder(bareName),
                                              QStringLiteral("CSV (*.csv)"));
    // An empty path means that the user cancelled. The text is built only after this point, so
    // cancelling costs the check but not the conversion.
    if (path.isEmpty())
        return;
    // The core's Windows-1251 text becomes UTF-8 here, at the file's boundary.
    const QByteArray utf8 = FromCp1251(csvText()).toUtf8();
    // The length is passed explicitly, so the bytes are copied as they are, without a search for a
    // terminating zero. An error is reported and ends the command before the success message.
    if (auto e = WriteWholeFile(path, std::string(utf8.constData(), utf8.size()))) {
        hooks_.putError(*e);
        return;
    }
    hooks_.putStatus(QStringLiteral("CSV записан: ") + path);
}

void CheckPage::saveTableCsv() {
    // While another command is busy the click is dropped without a message, before the check or
    // the file dialog starts; the other two export commands do the same.
    if (hooks_.isBusy())
        return;
    saveCsv(QStringLiteral("Сохранить таблицу в CSV"), QStringLiteral("balance.csv"),
            [this] { return FairnessCsv(model_->table()); });
}

void CheckPage::saveFindingsCsv() {
    if (hooks_.isBusy())
        return;
    saveCsv(QStringLiteral("Сохранить замечания в CSV"), QStringLiteral("check.csv"),
            [this] { return FindingsCsv(findings()); });
}

QString CheckPage::textFilePath() const {
    // Worked out from the controls at each call, so changing the game's name also changes the file
    // that the next export writes.
    return hooks_.pathInFolder(FromCp1251(ReportFileName(hooks_.readControls().gameName)) +
                               QStringLiteral(".check.txt"));
}

void CheckPage::writeTextFile() {
    if (hooks_.isBusy())
        return;
    // As for the CSV files, the table is requested even if it is not on show, because the lines
    // below are taken from the model.
    refreshWith(true);
    const QString path = textFilePath();
    if (auto e = SaveLineFile(path, CheckTextLines(findings(), model_->table()))) {
        hooks_.putError(*e);
        return;
    }
    hooks_.putStatus(QStringLiteral("Проверка записана: ") + path);
}

} // namespace krt
