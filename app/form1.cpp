#include "app/form1.h"

#include "app/about_box.h"
#include "app/accessibility.h"
#include "app/answering.h"
#include "app/check_page.h"
#include "app/elided_label.h"
#include "app/game_menu.h"
#include "app/icons.h"
#include "app/keyboard.h"
#include "app/layout_dialog.h"
#include "app/line_list_model.h"
#include "app/map_image.h"
#include "app/map_view_widget.h"
#include "app/palette_look.h"
#include "app/param_scroll.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "app/undo_history.h"
#include "files/cp1251.h"
#include "files/game_files.h"
#include "files/ini_file.h"
#include "files/report_file.h"
#include "files/settings.h"
#include "files/text_file.h"
#include "generator/cluster_generator.h"
#include "generator/planet_kinds.h"
#include "picture/qimage_surface.h"
#include "view/map_editing.h"
#include "view/map_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <unistd.h>

using krt::LineList;
using krt::LineListModel;
using krt::RadioGroup;
using krt::SpinEdit;
using krt::TAboutBox;

namespace {

const QString kClusterFile = QStringLiteral("!CL.txt");
const QString kPlanetFile = QStringLiteral("!PL.txt");
const QString kSettingsFile = QStringLiteral("wKRT.ini");

QString TooManyPlanetsMessage(std::int64_t wanted) {
    return QStringLiteral("Столько планет не сформировать: вышло бы %1, а за одно формирование "
                          "можно не больше %2. Уменьшите число планет в кластере или число "
                          "кластеров-рас.")
        .arg(wanted)
        .arg(krt::MaxGeneratedPlanets);
}

// Asked after the second failed close in a row; OK closes without saving.
const QString kCloseWithoutSaving =
    QStringLiteral("Сохранить на диск не удалось. Все несохраненное будет потеряно. Закрыть "
                   "программу без сохранения ?");
// How often, in milliseconds, a long command shows its lists while it runs.
constexpr qint64 kProgressInterval = 250;
// A list file from this size on is read or written on a worker while the window answers.
constexpr qint64 kAnsweringBytes = qint64{1} << 20;
// Rows a list view lays out at a time (about 5 ms).
constexpr int kListBatch = 50000;
// The same while a long command runs (about half a millisecond): the command's own work comes
// first, and a list it shows anew before the layout is done starts its layout over anyway.
// Once the command has ended, the lists go on at the full batch.
constexpr int kBusyListBatch = 5000;

QFrame* MakePanel(const char* name, QWidget* parent, bool lowered) {
    auto* p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setFrameStyle(lowered ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
    return p;
}

QLabel* MakeLabel(const char* name, const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

SpinEdit* MakeSpin(const char* name, const QString& hint, int designValue, QWidget* parent) {
    auto* s = new SpinEdit(parent);
    s->setObjectName(QLatin1String(name));
    s->setToolTip(hint);
    s->writeValue(designValue);
    // Compact: the full 32-bit range would otherwise ask for room for eleven digits.
    s->setMinimumWidth(44);
    return s;
}

QListView* MakeList(const char* name, LineListModel* model, QWidget* parent) {
    auto* v = new QListView(parent);
    v->setObjectName(QLatin1String(name));
    v->setModel(model);
    v->setUniformItemSizes(true);
    // A list of a million lines is laid out a part at a time with the window answering between
    // the parts; a list of up to a part's size is laid out at once, as always.
    v->setLayoutMode(QListView::Batched);
    v->setBatchSize(kListBatch);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    return v;
}

int SelectedRow(const QListView* view) {
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SelectRow(QListView* view, int i) {
    QItemSelectionModel* sel = view->selectionModel();
    if (i < 0 || i >= view->model()->rowCount()) {
        sel->clearSelection();
        sel->clearCurrentIndex();
        return;
    }
    const QModelIndex index = view->model()->index(i, 0);
    sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(index);
}

} // namespace

// ---- construction ------------------------------------------------------------------------

TForm1::TForm1(const QString& appFolder, krt::Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), AppFolder(appFolder), dialogs_(dialogs) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("КартоГенератор для Vantor PLUS"));
    resize(488, 542);
    // The layout's sizes (a 240 pixel parameter column, 23 x 22 buttons) are made for a dialog
    // font 11 pixels high.
    QFont dialogFont = font();
    dialogFont.setPixelSize(11);
    setFont(dialogFont);

    clusterModel_ = new LineListModel(game_.clusters, this);
    planetModel_ = new LineListModel(game_.planets, this);
    workModel_ = new LineListModel(game_.work, this);
    memoModel_ = new LineListModel(game_.memo, this);
    // A redraw of a large map lets the window answer between its steps, but only inside a
    // command that holds the lock, so that no other command runs on the half-drawn map.
    game_.setDrawEvents([this] {
        if (busy())
            pacer_();
    });

    createControls();
    surface_ = std::make_unique<krt::QImageSurface>(Image1->image());
    createMenus();
    createShortcuts();
    setAccessibleNames();
    createParts();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    FormCreate();
}

TForm1::~TForm1() {
    delete mapView_; // it watches the map's widgets, which go next
}

QString TForm1::ProgramFolder() {
    // On Linux applicationDirPath() comes from /proc/self/exe, so a symbolic link to the
    // program still gives the program's own folder.
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QToolButton* TForm1::makeButton(const char* name, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setFixedSize(23, 22);
    b->setIconSize(QSize(16, 16));
    b->setIcon(krt::ButtonIcon(QLatin1String(name)));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void TForm1::createControls() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Form1Client"));
    setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Left to right: the spacer, the map column, the parameter column.
    RowSplitter = new QSplitter(Qt::Horizontal, central);
    RowSplitter->setObjectName(QStringLiteral("RowSplitter"));
    RowSplitter->setHandleWidth(3);
    outer->addWidget(RowSplitter, 1);

    Panel7 = MakePanel("Panel7", RowSplitter, false);
    Panel2 = MakePanel("Panel2", RowSplitter, false);
    GroupBox1 = new QGroupBox(QStringLiteral("Параметры карты : "), RowSplitter);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    RowSplitter->addWidget(Panel7);
    RowSplitter->addWidget(Panel2);
    RowSplitter->addWidget(GroupBox1);
    RowSplitter->setStretchFactor(0, 0);
    RowSplitter->setStretchFactor(1, 1);
    RowSplitter->setStretchFactor(2, 0);
    RowSplitter->setCollapsible(1, false);
    RowSplitter->handle(1)->setObjectName(QStringLiteral("Splitter3"));
    RowSplitter->handle(2)->setObjectName(QStringLiteral("Splitter1"));
    krt::KeepHandleLook(RowSplitter->handle(2));
    Panel2->installEventFilter(this);

    // The map column: the map panel over Panel4 with the two working areas.
    auto* column = new QVBoxLayout(Panel2);
    column->setContentsMargins(0, 0, 0, 0);
    ColumnSplitter = new QSplitter(Qt::Vertical, Panel2);
    ColumnSplitter->setObjectName(QStringLiteral("ColumnSplitter"));
    ColumnSplitter->setHandleWidth(3);
    column->addWidget(ColumnSplitter);

    Panel3 = MakePanel("Panel3", ColumnSplitter, true);
    ScrollBox1 = new QScrollArea(Panel3);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1 = new krt::MapImage;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setToolTip(QStringLiteral("Установите режим \"Кластеры(расы)\" и укажите мышкой, куда "
                                      "разместить кластеры"));
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    ScrollBox1->setWidget(Image1);
    // ScrollBox1 fills Panel3 and follows it when a splitter moves (see eventFilter): the map
    // field shrinks with its column and scrolls, instead of lying under the column beside it.
    Panel3->installEventFilter(this);
    connect(Image1, &krt::MapImage::pressed, this, &TForm1::Image1MouseDown);
    connect(Image1, &krt::MapImage::moved, this, &TForm1::Image1MouseMove);

    Panel4 = MakePanel("Panel4", ColumnSplitter, false);
    auto* bottom = new QVBoxLayout(Panel4);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addStretch(1);
    ListBox2 = MakeList("ListBox2", workModel_, Panel4);
    ListBox2->setFixedHeight(64);
    bottom->addWidget(ListBox2);
    // A view of the memo's lines like the list boxes: only the rows in sight are converted and
    // laid out, so a report of any length shows at once.
    Memo1 = MakeList("Memo1", memoModel_, Panel4);
    Memo1->setFixedHeight(80);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bottom->addWidget(Memo1);

    ColumnSplitter->addWidget(Panel3);
    ColumnSplitter->addWidget(Panel4);
    ColumnSplitter->setStretchFactor(0, 0);
    ColumnSplitter->setStretchFactor(1, 1);
    ColumnSplitter->setCollapsible(0, false);
    ColumnSplitter->handle(1)->setObjectName(QStringLiteral("Splitter4"));
    ColumnSplitter->setSizes({300, 200});

    // The parameter column, which scrolls on a screen too short for it.
    auto* paramScroll = new krt::ParameterScroll(GroupBox1);
    auto* params = new QVBoxLayout(paramScroll->content());
    params->setContentsMargins(0, 0, 0, 0);
    params->setSpacing(0);

    GroupBox2 = new QGroupBox(QStringLiteral("Общее : "), GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setFixedHeight(66);
    params->addWidget(GroupBox2);
    {
        auto* g = new QGridLayout(GroupBox2);
        g->setContentsMargins(4, 0, 4, 2);
        g->setHorizontalSpacing(2);
        g->setVerticalSpacing(2);
        auto* l10 = MakeLabel("Label10", QStringLiteral("Имя партии = "), GroupBox2);
        Edit1 = new QLineEdit(QStringLiteral("norvik2"), GroupBox2);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        Edit1->setToolTip(QStringLiteral("Имя партии"));
        l10->setBuddy(Edit1);
        g->addWidget(l10, 0, 0);
        g->addWidget(Edit1, 0, 1, 1, 3);
        auto* l9 = MakeLabel("Label9", QStringLiteral("Размер карты = "), GroupBox2);
        SE_SizeM = MakeSpin("SE_SizeM", QStringLiteral("Размер карты (св.годы)"), 200, GroupBox2);
        l9->setBuddy(SE_SizeM);
        auto* l13 = MakeLabel("Label13", QStringLiteral("Расы="), GroupBox2);
        SE_Races = MakeSpin("SE_Races",
                            QStringLiteral("Кол-во рас. Вычисляется по кол-ву \"Кластеры(расы)\""),
                            0, GroupBox2);
        SE_Races->setLocked(true);
        krt::KeepReadOnlyLook(SE_Races);
        l13->setBuddy(SE_Races);
        g->addWidget(l9, 1, 0);
        g->addWidget(SE_SizeM, 1, 1);
        g->addWidget(l13, 1, 2);
        g->addWidget(SE_Races, 1, 3);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
    }

    ParamSplitter = new QSplitter(Qt::Vertical, GroupBox1);
    ParamSplitter->setObjectName(QStringLiteral("ParamSplitter"));
    ParamSplitter->setHandleWidth(3);
    params->addWidget(ParamSplitter, 1);

    GroupBox3 = new QGroupBox(QStringLiteral("Параметры Кластера : "), ParamSplitter);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    {
        auto* g = new QGridLayout(GroupBox3);
        g->setContentsMargins(4, 0, 4, 2);
        g->setHorizontalSpacing(2);
        g->setVerticalSpacing(2);
        auto* l8 = MakeLabel("Label8", QStringLiteral("Радиус кластера = "), GroupBox3);
        SE_SizeC = MakeSpin("SE_SizeC", QStringLiteral("Радиус кластера (св.годы)"), 25, GroupBox3);
        l8->setBuddy(SE_SizeC);
        g->addWidget(l8, 0, 0, 1, 2);
        g->addWidget(SE_SizeC, 0, 2, 1, 2);
        struct Count {
            const char* label;
            const char* caption;
            const char* name;
            const char* kind;
            int value;
            SpinEdit** field;
        };
        const Count counts[] = {
            {"Label1", "HW = ", "SE_HW", "HW", 1, &SE_HW},
            {"Label2", "DW = ", "SE_DW", "DW", 2, &SE_DW},
            {"Label3", "Normal = ", "SE_Normal", "Normal", 3, &SE_Normal},
            {"Label4", "Super = ", "SE_Super", "Super", 1, &SE_Super},
            {"Label5", "Big = ", "SE_Big", "Big", 2, &SE_Big},
            {"Label6", "Rich = ", "SE_Rich", "Rich", 2, &SE_Rich},
            {"Label7", "Trash = ", "SE_Trash", "Trash", 3, &SE_Trash},
        };
        int i = 0;
        for (const Count& c : counts) {
            auto* l = MakeLabel(c.label, QLatin1String(c.caption), GroupBox3);
            *c.field =
                MakeSpin(c.name, QStringLiteral("Кол-во %1 в кластере").arg(QLatin1String(c.kind)),
                         c.value, GroupBox3);
            l->setBuddy(*c.field);
            const int row = 1 + i / 2, col = (i % 2) * 2;
            g->addWidget(l, row, col);
            g->addWidget(*c.field, row, col + 1);
            ++i;
        }
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
    }

    GroupBox4 = new QGroupBox(QStringLiteral("Формирование : "), ParamSplitter);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    ParamSplitter->addWidget(GroupBox3);
    ParamSplitter->addWidget(GroupBox4);
    ParamSplitter->setStretchFactor(0, 0);
    ParamSplitter->setStretchFactor(1, 1);
    ParamSplitter->setCollapsible(1, false);
    ParamSplitter->handle(1)->setObjectName(QStringLiteral("Splitter2"));
    krt::KeepHandleLook(ParamSplitter->handle(1));
    ParamSplitter->setSizes({136, 300});
    {
        auto* l = new QVBoxLayout(GroupBox4);
        l->setContentsMargins(0, 0, 0, 0);
        TN1 = new QTabWidget(GroupBox4);
        TN1->setObjectName(QStringLiteral("TN1"));
        // All four page tabs in sight with their whole captions: no scroll arrows and no
        // shortening, so the parameter column is as wide as the tabs need.
        TN1->setElideMode(Qt::ElideNone);
        TN1->setUsesScrollButtons(false);
        TN1->tabBar()->setExpanding(true);
        l->addWidget(TN1);
    }

    // Page "Делать".
    auto* pageDo = new QWidget;
    pageDo->setObjectName(QStringLiteral("PageDo"));
    auto* doLayout = new QVBoxLayout(pageDo);
    doLayout->setContentsMargins(1, 2, 1, 1);
    doLayout->setSpacing(2);

    Panel5 = MakePanel("Panel5", pageDo, true);
    Panel5->setFixedHeight(50);
    {
        auto* v = new QVBoxLayout(Panel5);
        v->setContentsMargins(3, 2, 3, 2);
        v->setSpacing(1);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(0);
        SpeedButton2 = makeButton("SpeedButton2", QStringLiteral("Новая карта"));
        SpeedButton1 = makeButton("SpeedButton1", QStringLiteral("Обновить на экране"));
        SpeedButton4 = makeButton("SpeedButton4", QStringLiteral("Формировать планеты кластеров"));
        SpeedButton3 = makeButton("SpeedButton3", QStringLiteral("Сохранить на диск"));
        SpeedButton5 = makeButton("SpeedButton5", QStringLiteral("Сформировать отчет V+"));
        for (QToolButton* b :
             {SpeedButton2, SpeedButton1, SpeedButton4, SpeedButton3, SpeedButton5})
            buttons->addWidget(b);
        buttons->addStretch(1);
        v->addLayout(buttons);
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        auto* l11 = MakeLabel("Label11", QStringLiteral("Кол-во пикс на 1 св.год = "), Panel5);
        SE_PixYe = MakeSpin("SE_PixYe", QString(), 5, Panel5);
        SE_PixYe->setRange(1, 20);
        l11->setBuddy(SE_PixYe);
        row->addWidget(l11);
        row->addWidget(SE_PixYe, 1);
        v->addLayout(row);
    }
    doLayout->addWidget(Panel5);

    Panel6 = MakePanel("Panel6", pageDo, true);
    Panel6->setFixedHeight(26);
    {
        auto* row = new QHBoxLayout(Panel6);
        row->setContentsMargins(3, 1, 3, 1);
        row->setSpacing(2);
        auto* l12 = MakeLabel("Label12", QStringLiteral("Размер сетки (пикс)= "), Panel6);
        SE_SizeGrid = MakeSpin("SE_SizeGrid", QString(), 100, Panel6);
        l12->setBuddy(SE_SizeGrid);
        row->addWidget(l12);
        row->addWidget(SE_SizeGrid, 1);
    }
    doLayout->addWidget(Panel6);

    RG2 = new RadioGroup(QStringLiteral("Показать : "),
                         {QStringLiteral("Ничего"), QStringLiteral("Кластеры"),
                          QStringLiteral("Планеты"), QStringLiteral("ВСЕ")},
                         2, pageDo);
    RG2->setObjectName(QStringLiteral("RG2"));
    RG2->setToolTip(QStringLiteral("Что отображать на экране"));
    RG2->setItemIndex(3);
    doLayout->addWidget(RG2);

    RG1 = new RadioGroup(QStringLiteral("Делать : "),
                         {QStringLiteral("Ничего"), QStringLiteral("Кластеры(расы)"),
                          QStringLiteral("Кластеры(пуст)"), QStringLiteral("Отд. Планеты")},
                         2, pageDo);
    RG1->setObjectName(QStringLiteral("RG1"));
    RG1->setToolTip(QStringLiteral("Что будет \"делаться\", если ткнуть мышкой в карту"));
    RG1->setItemIndex(0);
    connect(RG1, &RadioGroup::clicked, this, &TForm1::RG1Click);
    doLayout->addWidget(RG1);

    // Beside the modes that place a cluster a click at a time: many at once.
    BtnLayout = new QPushButton(QStringLiteral("Расставить расы…"), pageDo);
    BtnLayout->setObjectName(QStringLiteral("BtnLayout"));
    BtnLayout->setToolTip(QStringLiteral("Расставить сразу N рас и M пустых кластеров: равномерно, "
                                         "решёткой или кольцом, с предпросмотром на карте"));
    BtnLayout->setAutoDefault(false);
    connect(BtnLayout, &QPushButton::clicked, this, &TForm1::BtnLayoutClick);
    doLayout->addWidget(BtnLayout);

    GroupBox5 = new QGroupBox(QStringLiteral("Тип планет : "), pageDo);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    {
        auto* l = new QVBoxLayout(GroupBox5);
        l->setContentsMargins(4, 0, 4, 2);
        CB_What = new QComboBox(GroupBox5);
        CB_What->setObjectName(QStringLiteral("CB_What"));
        CB_What->setEditable(false);
        CB_What->setToolTip(QStringLiteral("Это - если режим : Отдельные Планеты"));
        CB_What->addItems({QStringLiteral("Ничего"), QStringLiteral("Normal"),
                           QStringLiteral("Big"), QStringLiteral("Super"), QStringLiteral("Rich"),
                           QStringLiteral("Trash"), QStringLiteral("HW"), QStringLiteral("DW")});
        CB_What->setCurrentIndex(-1);
        l->addWidget(CB_What);
    }
    doLayout->addWidget(GroupBox5);
    doLayout->addStretch(1);
    TN1->addTab(pageDo, QStringLiteral("Делать"));

    // Pages "Планеты" and "Кластеры": the two lists of the map.
    auto* pagePlanets = new QWidget;
    pagePlanets->setObjectName(QStringLiteral("PagePlanets"));
    {
        auto* l = new QVBoxLayout(pagePlanets);
        l->setContentsMargins(0, 0, 0, 0);
        LB_Pl = MakeList("LB_Pl", planetModel_, pagePlanets);
        LB_Pl->setToolTip(QStringLiteral("Правая кнопка - меню"));
        l->addWidget(LB_Pl);
    }
    TN1->addTab(pagePlanets, QStringLiteral("Планеты"));
    auto* pageClusters = new QWidget;
    pageClusters->setObjectName(QStringLiteral("PageClusters"));
    {
        auto* l = new QVBoxLayout(pageClusters);
        l->setContentsMargins(0, 0, 0, 0);
        LB_Cl = MakeList("LB_Cl", clusterModel_, pageClusters);
        LB_Cl->setToolTip(QStringLiteral("Правая кнопка - меню"));
        l->addWidget(LB_Cl);
    }
    TN1->addTab(pageClusters, QStringLiteral("Кластеры"));
    checkPage_ = new krt::CheckPage(game_, dialogs_, hooks(), TN1);
    TN1->addTab(checkPage_, QStringLiteral("Проверка"));
    connect(TN1, &QTabWidget::currentChanged, this, [this] {
        if (TN1->currentWidget() == checkPage_ && !busy())
            checkPage_->refresh(); // the parameters may have changed since the last command
    });
    TN1->setCurrentIndex(0);

    // The status bar: pointer readout and status line on the left, the About button on the right.
    Panel1 = MakePanel("Panel1", central, true);
    Panel1->setFixedHeight(24);
    outer->addWidget(Panel1);
    {
        auto* row = new QHBoxLayout(Panel1);
        row->setContentsMargins(4, 0, 0, 0);
        row->setSpacing(0);
        LabelXY = MakeLabel("LabelXY", QStringLiteral("..."), Panel1);
        row->addWidget(LabelXY);
        // The status line beside the readout: what the last command did and what the program
        // has to say about the map. Empty until something is said. A long line (a report path)
        // is shortened on the screen, never widening the window past the screen; its tooltip
        // holds it whole.
        LabelStatus = new krt::ElidedLabel(Panel1);
        LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
        // A screen reader hears the line itself, and each new one.
        LabelStatus->setAccessibleDescription(QStringLiteral("Состояние"));
        LabelStatus->setContentsMargins(16, 0, 4, 0);
        row->addWidget(LabelStatus, 1);
        connect(checkPage_, &krt::CheckPage::statusLineChanged, LabelStatus,
                [this](const QString& text) { krt::ShowAnnouncedText(LabelStatus, text); });
        Panel8 = MakePanel("Panel8", Panel1, false);
        Panel8->setFixedWidth(23);
        auto* p8 = new QHBoxLayout(Panel8);
        p8->setContentsMargins(0, 0, 0, 0);
        SpeedButton6 = makeButton("SpeedButton6", QString());
        p8->addWidget(SpeedButton6);
        row->addWidget(Panel8);
    }

    RowSplitter->setSizes({1, 488 - 1 - 240 - 6, 240});

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TForm1::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TForm1::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TForm1::SpeedButton6Click);
}

void TForm1::createMenus() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("Сохранить на диск"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    N4 = PopupMenu1->addAction(QStringLiteral("Поменять статус"));
    N4->setObjectName(QStringLiteral("N4"));
    N3 = PopupMenu1->addAction(QStringLiteral("Удалить кластер"));
    N3->setObjectName(QStringLiteral("N3"));

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    N5 = PopupMenu3->addAction(QStringLiteral("Удалить"));
    N5->setObjectName(QStringLiteral("N5"));

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));

    connect(N1, &QAction::triggered, this, &TForm1::N1Click);
    connect(N3, &QAction::triggered, this, &TForm1::N3Click);
    connect(N4, &QAction::triggered, this, &TForm1::N4Click);
    connect(N5, &QAction::triggered, this, &TForm1::N5Click);

    auto attach = [](QWidget* owner, QMenu* menu) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(owner, &QWidget::customContextMenuRequested, menu,
                         [owner, menu](const QPoint& pos) {
                             // A menu without items shows nothing at all.
                             if (!menu->isEmpty())
                                 menu->popup(owner->mapToGlobal(pos));
                         });
    };
    attach(LB_Cl, PopupMenu1);
    attach(LB_Pl, PopupMenu3);
    attach(Image1, PopupMenu2);
    krt::ExposeMenu(PopupMenu1);
    krt::ExposeMenu(PopupMenu3);
}

void TForm1::createShortcuts() {
    auto bind = [this](QKeySequence keys, QAbstractButton* button) {
        auto* s = new QShortcut(keys, this);
        s->setObjectName(button->objectName() + QStringLiteral("Shortcut"));
        connect(s, &QShortcut::activated, button, &QAbstractButton::click);
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), SpeedButton3);
    bind(QKeySequence(Qt::Key_F5), SpeedButton1);
    bind(QKeySequence(Qt::Key_F1), SpeedButton6);
    bind(QKeySequence(Qt::CTRL | Qt::Key_N), SpeedButton2);
    bind(QKeySequence(Qt::CTRL | Qt::Key_G), SpeedButton4);
    bind(QKeySequence(Qt::CTRL | Qt::Key_R), SpeedButton5);
    bind(QKeySequence(Qt::CTRL | Qt::Key_L), BtnLayout);
    krt::AttachListKeys(LB_Cl, PopupMenu1, N3);
    krt::AttachListKeys(LB_Pl, PopupMenu3, N5);
    // The cluster list's "Поменять статус" without its menu.
    auto* status = new QShortcut(QKeySequence(Qt::Key_F2), LB_Cl);
    status->setContext(Qt::WidgetShortcut);
    status->setObjectName(QStringLiteral("LB_ClStatusShortcut"));
    connect(status, &QShortcut::activated, N4, &QAction::trigger);
    chainTabOrder();
}

krt::WindowHooks TForm1::hooks() {
    krt::WindowHooks h;
    h.isBusy = [this] { return busy(); };
    h.pathInFolder = [this](const QString& bareName) { return filePath(bareName); };
    h.readControls = [this] { return controlParameters(); };
    h.putStatus = [this](const QString& text) { showStatus(text); };
    h.shownStatus = [this] { return statusResult(); };
    h.putError = [this](const QString& text) { showError(text); };
    h.selectedIn = [this](krt::MapList list) { return selectedLine(list); };
    h.revealLine = [this](krt::MapList list, int line) { showLine(list, line); };
    h.selectLine = [this](krt::MapList list, int line) {
        if (list == krt::MapList::Clusters)
            setClusterIndex(line);
        else
            setPlanetIndex(line);
    };
    h.showModel = [this] { showGame(); };
    h.saveAsClose = [this] {
        if (busy())
            return false;
        if (std::optional<QString> e = writeCloseFiles()) {
            showError(*e);
            return false;
        }
        return true;
    };
    h.saveNow = [this] {
        if (busy())
            return false;
        if (std::optional<QString> e = writeSaveFiles()) {
            showError(*e);
            return false;
        }
        return true;
    };
    return h;
}

void TForm1::createParts() {
    mapView_ = new krt::MapViewControls(game_, dialogs_, hooks(),
                                        {this, Image1, ScrollBox1, Panel1, Panel8, LB_Cl, LB_Pl});
    history_ =
        new krt::UndoHistory(game_, dialogs_, hooks(), AppFolder,
                             {this, Panel5, SpeedButton5, Panel1, LabelStatus, mapView_->viewMenu});
    gameMenu_ =
        new krt::GameMenu(dialogs_, hooks(), AppFolder, krt::UserGamePlaces(),
                          krt::GameMenu::ProgramRun(), {this, Panel1, mapView_->viewButton});
    layoutDialog_ = new krt::LayoutDialog(game_, hooks(), *mapView_, this);
}

void TForm1::chainTabOrder() {
    // The working areas under the map are out of the Tab order (a click still gives them the
    // focus); Tab goes through the window from left to right and top to bottom: the map, the
    // parameter column, the page of the notebook on show.
    ListBox2->setFocusPolicy(Qt::ClickFocus);
    Memo1->setFocusPolicy(Qt::ClickFocus);
    krt::MakeTabBarTheStop(TN1);
    QList<QWidget*> order{ScrollBox1, Edit1,    SE_SizeM,      SE_Races, SE_SizeC,
                          SE_HW,      SE_DW,    SE_Normal,     SE_Super, SE_Big,
                          SE_Rich,    SE_Trash, TN1->tabBar(), SE_PixYe, SE_SizeGrid};
    for (krt::RadioGroup* group : {RG2, RG1})
        for (int i = 0; i < group->count(); ++i)
            order << group->button(i);
    order << BtnLayout << CB_What << LB_Pl << LB_Cl;
    krt::ChainTabOrder(order);
}

void TForm1::setAccessibleNames() {
    using krt::SetAccessibleText;
    krt::InstallAccessibleRoles();
    // Fields named by their labels, groups by their captions; the hint describes.
    krt::NameByCaptions(*this);
    SetAccessibleText(CB_What, krt::CaptionAsName(GroupBox5->title()), CB_What->toolTip());

    // The command buttons carry their hints as names; the description gives their keys.
    for (QToolButton* b : {SpeedButton2, SpeedButton1, SpeedButton4, SpeedButton3, SpeedButton5})
        SetAccessibleText(b, b->toolTip(), krt::KeysDescription(b->toolTip()));
    const QString about = QStringLiteral("О программе");
    SetAccessibleText(SpeedButton6, about, krt::KeysDescription(about));
    SetAccessibleText(BtnLayout, BtnLayout->text(),
                      BtnLayout->toolTip() + QStringLiteral(". ") +
                          krt::KeysDescription(BtnLayout->text()));

    // Controls without a label of their own.
    SetAccessibleText(LB_Cl, QStringLiteral("Кластеры"), LB_Cl->toolTip());
    SetAccessibleText(LB_Pl, QStringLiteral("Планеты"), LB_Pl->toolTip());
    SetAccessibleText(Image1, QStringLiteral("Карта"), Image1->toolTip());
    SetAccessibleText(ScrollBox1, QStringLiteral("Поле карты"));
    SetAccessibleText(ListBox2, QStringLiteral("Рабочий список"));
    SetAccessibleText(Memo1, QStringLiteral("Рабочий текст"));
    SetAccessibleText(TN1, QStringLiteral("Страницы"));
    SetAccessibleText(TN1->tabBar(), QStringLiteral("Страницы"));
    SetAccessibleText(RowSplitter->handle(1), QStringLiteral("Граница слева"));
    SetAccessibleText(RowSplitter->handle(2), QStringLiteral("Граница параметров"));
    SetAccessibleText(ColumnSplitter->handle(1), QStringLiteral("Граница под картой"));
    SetAccessibleText(ParamSplitter->handle(1), QStringLiteral("Граница формирования"));

    // Any other picture button without a name of its own is named by its hint.
    krt::NameButtonsByHints(*this);
}

// ---- lists and controls -----------------------------------------------------------------

void TForm1::refreshClusters() {
    clusterModel_->reload();
}
void TForm1::refreshPlanets() {
    planetModel_->reload();
}
void TForm1::refreshWork() {
    workModel_->reload();
}
void TForm1::clustersEdited() {
    clusterModel_->linesEdited();
}

void TForm1::refreshMemo() {
    memoModel_->reload();
}

int TForm1::clusterIndex() const {
    return SelectedRow(LB_Cl);
}
int TForm1::planetIndex() const {
    return SelectedRow(LB_Pl);
}
void TForm1::setClusterIndex(int i) {
    SelectRow(LB_Cl, i);
}
void TForm1::setPlanetIndex(int i) {
    SelectRow(LB_Pl, i);
}
int TForm1::selectedLine(krt::MapList list) const {
    return list == krt::MapList::Clusters ? clusterIndex() : planetIndex();
}
void TForm1::showLine(krt::MapList list, int line) {
    QListView* view = list == krt::MapList::Clusters ? LB_Cl : LB_Pl;
    TN1->setCurrentWidget(view->parentWidget());
    if (list == krt::MapList::Clusters)
        setClusterIndex(line);
    else
        setPlanetIndex(line);
    view->setFocus();
}
void TForm1::showGame() {
    // An undo or redo over a large map redraws it with the window answering meanwhile.
    BusyScope busy(*this);
    SE_Races->writeValue(game_.params.races);
    refreshClusters();
    refreshPlanets();
    RedrawMap();
}

std::string TForm1::gameName() const {
    return krt::ToCp1251(Edit1->text());
}
void TForm1::setGameName(const std::string& name) {
    Edit1->setText(krt::FromCp1251(name));
}

krt::GameParameters TForm1::controlParameters() const {
    krt::GameParameters s;
    s.gameName = gameName();
    s.gameSize = SE_SizeM->readValue();
    s.races = SE_Races->readValue();
    s.clasterSize = SE_SizeC->readValue();
    s.hw = SE_HW->readValue();
    s.dw = SE_DW->readValue();
    s.normal = SE_Normal->readValue();
    s.big = SE_Big->readValue();
    s.super = SE_Super->readValue();
    s.rich = SE_Rich->readValue();
    s.trash = SE_Trash->readValue();
    s.pixPerYe = SE_PixYe->readValue();
    s.gridSize = SE_SizeGrid->readValue();
    s.show = RG2->itemIndex();
    s.mode = RG1->itemIndex();
    s.kindEntry = CB_What->currentIndex();
    return s;
}

krt::Settings TForm1::controlSettings() const {
    return controlParameters();
}

void TForm1::readParameters() {
    game_.params = controlParameters();
}

void TForm1::applySettings(const krt::Settings& s) {
    setGameName(s.gameName);
    SE_SizeM->writeValue(s.gameSize);
    SE_Races->writeValue(s.races);
    SE_SizeC->writeValue(s.clasterSize);
    SE_HW->writeValue(s.hw);
    SE_DW->writeValue(s.dw);
    SE_Normal->writeValue(s.normal);
    SE_Big->writeValue(s.big);
    SE_Super->writeValue(s.super);
    SE_Rich->writeValue(s.rich);
    SE_Trash->writeValue(s.trash);
    SE_PixYe->writeValue(s.pixPerYe);
    SE_SizeGrid->writeValue(s.gridSize);
}

// ---- services ---------------------------------------------------------------------------

void TForm1::showError(const QString& text) {
    dialogs_.error(this, text + QLatin1Char('.'));
}

void TForm1::showStatus(const QString& text) {
    checkPage_->setLastResult(text);
}

QString TForm1::statusResult() const {
    return checkPage_->lastResult();
}

void TForm1::processEvents() {
    QCoreApplication::processEvents();
}

TForm1::BusyScope::BusyScope(TForm1& form) : form_(form) {
    if (form_.busyDepth_++ == 0) {
        form_.pacer_.restart();
        form_.setListBatch(kBusyListBatch);
    }
}

TForm1::BusyScope::~BusyScope() {
    if (--form_.busyDepth_ == 0)
        form_.endBusy();
}

void TForm1::setListBatch(int rows) {
    for (QListView* view : {LB_Cl, LB_Pl, ListBox2, Memo1})
        if (view)
            view->setBatchSize(rows);
}

void TForm1::endBusy() {
    setListBatch(kListBatch);
    if (closePending_) {
        closePending_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

bool TForm1::loadList(const QString& bareName, krt::ListFile& into, ListState& state) {
    const QString path = filePath(bareName);
    std::optional<krt::EarlyListRead>& early =
        bareName == kClusterFile ? early_.clusters : early_.planets;
    std::optional<krt::ListFile> current;
    if (early)
        current = krt::StillCurrent(std::move(*early), path);
    early.reset();
    // A file of a million lines takes a while to read and split into lines: a worker does it
    // while the window answers (the start-up holds the lock). A small one is read at once.
    if (current) {
        into = std::move(*current);
    } else if (QFileInfo(path).size() < kAnsweringBytes) {
        into = krt::ReadListFile(path).file;
    } else {
        into = krt::RunAnswering([path] {
            krt::ListFile file = krt::ReadListFile(path).file;
            if (file.state == krt::ListFile::State::Read)
                file.lines = krt::LinesFromBytes(file.bytes);
            return file;
        });
    }
    if (into.state == krt::ListFile::State::Unreadable) {
        state = ListState::Failed;
        return false;
    }
    state = ListState::Read;
    return true;
}

std::optional<QString> TForm1::saveList(const QString& bareName, const LineList& list,
                                        ListState state) {
    const QString path = filePath(bareName);
    if (state != ListState::Read && krt::PathEntryExists(path))
        return std::nullopt; // never read: its content is kept
    // Writing and syncing a large list takes a while: a worker writes a copy of it (which shares
    // its lines) while the window answers. The callers hold the lock.
    if (list.textBytes() < static_cast<std::size_t>(kAnsweringBytes))
        return krt::SaveLineFile(path, list);
    return krt::RunAnswering([path, lines = list] { return krt::SaveLineFile(path, lines); });
}

std::optional<QString> TForm1::saveClusterList() {
    return saveList(kClusterFile, game_.clusters, clusterState_);
}

std::optional<QString> TForm1::savePlanetList() {
    return saveList(kPlanetFile, game_.planets, planetState_);
}

bool TForm1::settingsWritable() const {
    // Stored values that were never loaded are not replaced by what the controls show.
    return settingsLoaded_ || !krt::PathEntryExists(filePath(kSettingsFile));
}

std::optional<QString> TForm1::saveSettings() {
    if (!settingsWritable())
        return std::nullopt;
    return krt::WriteSettingsOnSave(filePath(kSettingsFile), controlSettings());
}

std::optional<QString> TForm1::saveSettingsOnClose() {
    if (!settingsWritable())
        return std::nullopt;
    // The ABOUT section and the parameters replace the file once: a failure keeps it whole.
    return krt::WriteSettingsOnClose(filePath(kSettingsFile), controlSettings());
}

// ---- sequences --------------------------------------------------------------------------

void TForm1::FormCreate() {
    // AppFolder was given to the constructor: the program passes ProgramFolder().
    CB_What->setCurrentIndex(0);
    StartupPending = true;
    Timer1->start();
    startReadingAhead();
}

void TForm1::startReadingAhead() {
    // A large list file takes a good part of the start-up to read and split into lines: a
    // worker reads it while the window waits for the tick, which takes the read when the file
    // is still the one that was read (see loadList).
    const QString clusters = filePath(kClusterFile), planets = filePath(kPlanetFile);
    const bool large[] = {QFileInfo(clusters).size() >= kAnsweringBytes,
                          QFileInfo(planets).size() >= kAnsweringBytes};
    if (!large[0] && !large[1])
        return;
    readingAhead_ = QtConcurrent::run([clusters, planets, large] {
        EarlyLists read;
        if (large[0])
            read.clusters = krt::ReadListEarly(clusters);
        if (large[1])
            read.planets = krt::ReadListEarly(planets);
        return read;
    });
}

void TForm1::Timer1Timer() {
    Timer1->stop();
    if (!StartupPending)
        return;
    StartupPending = false;
    runStartUp();
    emit startUpFinished();
}

void TForm1::runStartUp() {
    BusyScope busy(*this);
    // What was read ahead of the tick, the window answering until it is there.
    if (readingAhead_.isValid()) {
        early_ = krt::AwaitAnswering(readingAhead_);
        readingAhead_ = {};
    }
    removeSaveLeftovers();

    // A file that exists but cannot be read is reported here with the plain error text; it is
    // then kept as it is: no later save writes over it (see saveList and the settings guard).
    // The model's load stops at that file as the reading does.
    krt::ListFile clusterFile, planetFile;
    const bool listsRead = loadList(kClusterFile, clusterFile, clusterState_) &&
                           loadList(kPlanetFile, planetFile, planetState_);
    // Reading the settings never fails: an unreadable file gives the defaults. It is said
    // here, and that file is then not written over either.
    const QString ini = filePath(kSettingsFile);
    const std::optional<QString> iniError =
        listsRead ? krt::SettingsFileError(ini) : std::optional<QString>();
    const krt::LoadStop stop =
        game_.load(clusterFile, planetFile, listsRead ? krt::LoadSettings(ini) : krt::Settings());
    // The lists hold the lines now: the files' bytes are not needed for the drawing and check.
    clusterFile = {};
    planetFile = {};
    refreshClusters();
    if (stop == krt::LoadStop::ClusterFile) {
        showError(QStringLiteral("Cannot open file %1").arg(filePath(kClusterFile)));
        return;
    }
    refreshPlanets();
    if (stop == krt::LoadStop::PlanetFile) {
        showError(QStringLiteral("Cannot open file %1").arg(filePath(kPlanetFile)));
        return;
    }
    applySettings(game_.params);
    settingsLoaded_ = !iniError;
    if (iniError)
        showError(*iniError);

    processEvents();
    FitMapLayout();
    RedrawMap();
}

void TForm1::setRowSizes(int panel7Width, int groupBox1Width) {
    const QList<int> now = RowSplitter->sizes();
    const int total = now[0] + now[1] + now[2];
    RowSplitter->setSizes(
        {panel7Width, std::max(0, total - panel7Width - groupBox1Width), groupBox1Width});
}

void TForm1::setColumnSizes(int panel3Height) {
    const QList<int> now = ColumnSplitter->sizes();
    const int total = now[0] + now[1];
    ColumnSplitter->setSizes({panel3Height, std::max(0, total - panel3Height)});
}

void TForm1::FitMapLayout() {
    setRowSizes(1, 240);
    processEvents();

    const int s = Panel3->height() + Panel4->height();
    const int w = Panel3->width();
    if (s > w) {
        // Taller than wide: the map panel becomes square, Panel4 keeps the rest.
        processEvents();
        setColumnSizes(w);
        processEvents();
    } else {
        // Wider than tall: the spacer takes the surplus width, the map panel the whole height.
        processEvents();
        setRowSizes(frameGeometry().width() - s - GroupBox1->width(), GroupBox1->width());
        processEvents();
        setColumnSizes(Panel3->height() + Panel4->height());
        processEvents();
    }

    processEvents();
    ScrollBox1->setGeometry(Panel3->contentsRect());
    processEvents();
}

void TForm1::removeSaveLeftovers() {
    // The report's name follows the game name of the last run, as its leftover would.
    const std::string game =
        krt::ReadIniString(filePath(kSettingsFile), "COMMON", "GameName", krt::Settings{}.gameName);
    const QString report = QFileInfo(krt::ReportFilePath(AppFolder, game)).fileName();
    krt::RemoveSaveLeftovers(AppFolder, {kClusterFile, kPlanetFile, kSettingsFile, report},
                             ::geteuid());
}

std::optional<QString> TForm1::writeCloseFiles() {
    history_->closing();
    // A large list is written while the window answers: nothing else runs meanwhile.
    BusyScope busy(*this);
    std::optional<QString> e = saveClusterList();
    if (!e)
        e = savePlanetList();
    if (!e)
        e = saveSettingsOnClose();
    return e;
}

std::optional<QString> TForm1::writeSaveFiles() {
    history_->saving(krt::JournalSave::All);
    BusyScope busy(*this);
    for (auto save : {&TForm1::saveClusterList, &TForm1::savePlanetList, &TForm1::saveSettings})
        if (std::optional<QString> e = (this->*save)())
            return e;
    failedCloses_ = 0; // the disk takes the files again: a later failed close is a first one
    return std::nullopt;
}

bool TForm1::FormCloseQuery() {
    if (busy()) {
        closePending_ = true;
        return false;
    }
    std::optional<QString> e;
    {
        // A close asked for while this one writes is this very close.
        BusyScope busy(*this);
        e = writeCloseFiles();
        closePending_ = false;
    }
    if (!e)
        return true;
    showError(*e);
    // A folder that can never be written must not keep the user in: from the second failed
    // close in a row on, the user may leave without saving.
    if (++failedCloses_ < 2)
        return false;
    return dialogs_.question(this, kCloseWithoutSaving);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == Panel3)
            ScrollBox1->setGeometry(Panel3->contentsRect());
        else if (watched == Panel2)
            Panel2Resize();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::Panel2Resize() {}

// ---- commands ---------------------------------------------------------------------------

void TForm1::reloadKeepingSelection(QListView* view, LineListModel& model) {
    const int selected = SelectedRow(view);
    model.reload();
    if (selected >= 0 && selected < model.rowCount())
        view->selectionModel()->setCurrentIndex(model.index(selected, 0),
                                                QItemSelectionModel::ClearAndSelect);
}

void TForm1::showRedraw(const krt::Redrawn& redrawn) {
    if (SE_PixYe->readValue() != game_.params.pixPerYe)
        SE_PixYe->writeValue(game_.params.pixPerYe);
    if (redrawn.drawn)
        Image1->imageChanged();
    // A map too large to draw still writes its cluster lines back.
    if (redrawn.clustersChanged)
        clustersEdited();
    mapView_->redrawn(redrawn);
    // Every command that changes the lists ends in a redraw: the check follows it, once.
    checkPage_->refresh();
}

void TForm1::RedrawMap() {
    readParameters();
    showRedraw(game_.redraw(*surface_));
}

void TForm1::SpeedButton1Click() {
    if (busy())
        return;
    BusyScope busy(*this);
    RedrawMap();
}

void TForm1::SpeedButton2Click() {
    if (busy())
        return;
    if (!dialogs_.question(this, QStringLiteral("Новая карта. Вы уверены ?")))
        return;
    readParameters();
    const krt::Redrawn redrawn = game_.newMap(*surface_);
    refreshClusters();
    refreshPlanets();
    showRedraw(redrawn);
}

void TForm1::SpeedButton3Click() {
    if (busy())
        return;
    if (std::optional<QString> e = writeSaveFiles())
        showError(*e);
}

void TForm1::SpeedButton4Click() {
    if (busy())
        return;
    // A run too large to finish is refused before the question: nothing changes.
    readParameters();
    if (const std::int64_t wanted = game_.planetsToGenerate(); wanted > krt::MaxGeneratedPlanets) {
        dialogs_.information(this, TooManyPlanetsMessage(wanted));
        return;
    }
    if (!dialogs_.question(this, QStringLiteral("Заново формировать планеты Кластеров. Все, что "
                                                "было сформированно до этого - будет удалено. "
                                                "Продолжим ?")))
        return;
    BusyScope busy(*this);
    checkPage_->overtaken();
    readParameters();
    // While the run lets the window paint, the planet list and the memo are shown anew a few
    // times a second, not after every cluster: laying out the memo's text for each of a
    // thousand clusters would cost more than generating them. The first pause shows the race
    // count the run started with (0) and the planet list as far as it has come.
    bool shownStart = false;
    QElapsedTimer sinceShown;
    sinceShown.start();
    const krt::Generated generated = game_.generate(*surface_, [&] {
        if (!shownStart) {
            SE_Races->writeValue(game_.params.races);
            refreshPlanets();
            shownStart = true;
        }
        if (sinceShown.elapsed() >= kProgressInterval) {
            refreshPlanets();
            refreshMemo();
            sinceShown.restart();
        }
        pacer_();
    });
    SE_Races->writeValue(generated.races);
    refreshPlanets();
    refreshMemo();
    RG2->setItemIndex(game_.params.show);
    showRedraw(generated.redrawn);
    showStatus(QStringLiteral("Сформировано: %1, %2")
                   .arg(krt::CountedWord(generated.races, QStringLiteral("раса"),
                                         QStringLiteral("расы"), QStringLiteral("рас")),
                        krt::CountedWord(game_.planets.count(), QStringLiteral("планета"),
                                         QStringLiteral("планеты"), QStringLiteral("планет"))));
}

krt::ReportSave TForm1::saveReportFile(const krt::GameReport& report) {
    // Writing and syncing ten megabytes can take a tenth of a second and more: a worker writes
    // them while the window answers its events (the other commands stay locked out).
    return krt::RunAnswering(
        [folder = AppFolder, &report] { return krt::SaveReportFile(folder, report); });
}

void TForm1::SpeedButton5Click() {
    if (busy())
        return;
    readParameters();
    BusyScope busy(*this);
    checkPage_->overtaken();
    krt::GameReport report = game_.report([this] { pacer_(); });
    if (!report.assembled) {
        checkPage_->refresh(); // nothing changed, but the check of the lists was stopped
        showStatus(QStringLiteral("Отчёт не сформирован: список планет пуст или рас 0"));
        return;
    }
    // A list view lays out all its rows in the event round after its reload (tens of ms for
    // 140 000 lines): a round after each, so that the three do not add up in one.
    const auto round = [this] {
        pacer_.restart();
        pacer_();
    };
    refreshPlanets();
    round();
    refreshWork();
    round();
    refreshMemo();
    round();
    const krt::ReportSave saved = saveReportFile(report);
    pacer_();
    if (saved.error) {
        showError(*saved.error);
        checkPage_->refresh();
        showStatus(QStringLiteral("Отчёт не записан"));
        return;
    }
    // The redraw reads the controls as they are now, as the refresh button would.
    readParameters();
    const krt::Redrawn redrawn = game_.showReportedPlanets(*surface_);
    RG2->setItemIndex(game_.params.show);
    showRedraw(redrawn);
    // The check's error count follows once the check of the renumbered list is known.
    checkPage_->setLastResult(QStringLiteral("Отчёт записан: ") + saved.path, true);
    dialogs_.information(this, QStringLiteral("Ok. -> ") + saved.path);
}

void TForm1::SpeedButton6Click() {
    if (busy() || !aboutBox_)
        return;
    aboutBox_->setVersionText(QStringLiteral("Version 1.00  (20.07.2002)"));
    dialogs_.showModal(*aboutBox_);
}

void TForm1::Image1MouseDown(int x, int y) {
    if (busy())
        return;
    readParameters();
    const krt::Placed placed = game_.place(*surface_, x, y);

    // Only the pixels the placing drew are painted anew.
    using krt::detail::ClampPixel;
    QRect area;
    if (placed == krt::Placed::Cluster) {
        const std::int64_t r =
            std::int64_t{game_.params.clasterSize} * krt::EffectiveScale(game_.params.pixPerYe);
        area = QRect(QPoint(ClampPixel(x - r), ClampPixel(y - r)),
                     QPoint(ClampPixel(x + r), ClampPixel(y + r)))
                   .normalized();
        const krt::TextExtent label =
            surface_->textExtent("N=" + std::to_string(game_.clusters.count() - 1));
        area |= QRect(x, y, label.width, label.height);
        reloadKeepingSelection(LB_Cl, *clusterModel_);
    } else if (placed == krt::Placed::Planet) {
        area = QRect(x - 1, y - 1, 3, 3);
        reloadKeepingSelection(LB_Pl, *planetModel_);
    } else {
        if (game_.params.mode == krt::PlaceSinglePlanet &&
            !krt::KindForEntry(game_.params.kindEntry))
            showStatus(QStringLiteral("Планета не поставлена: выберите тип планет"));
        return;
    }
    checkPage_->refresh();
    Image1->imageChanged(area.adjusted(-1, -1, 1, 1) & Image1->image().rect());
}

void TForm1::Image1MouseMove(int x, int y) {
    LabelXY->setText(krt::FromCp1251(krt::PointerReadout(x, y, SE_PixYe->readValue())));
}

void TForm1::RG1Click() {
    if (busy())
        return;
    BusyScope busy(*this);
    readParameters();
    const std::optional<krt::Redrawn> redrawn = game_.coupleMode(*surface_);
    if (!redrawn)
        return;
    RG2->setItemIndex(game_.params.show);
    showRedraw(*redrawn);
}

void TForm1::BtnLayoutClick() {
    if (busy())
        return;
    layoutDialog_->begin();
    dialogs_.showModal(*layoutDialog_);
    layoutDialog_->end();
    if (layoutDialog_->result() != QDialog::Accepted || layoutDialog_->chosenLines().empty())
        return;
    readParameters();
    game_.appendLayout(*surface_, layoutDialog_->chosenLines());
    reloadKeepingSelection(LB_Cl, *clusterModel_);
    Image1->imageChanged();
    mapView_->linesAppended();
    checkPage_->refresh();
    showStatus(layoutDialog_->placedText());
}

void TForm1::N1Click() {
    if (busy())
        return;
    history_->saving(krt::JournalSave::Clusters);
    BusyScope busy(*this);
    if (auto e = saveClusterList())
        showError(*e);
}

void TForm1::N3Click() {
    if (busy())
        return;
    BusyScope busy(*this);
    readParameters();
    const std::optional<krt::Redrawn> redrawn = game_.deleteCluster(*surface_, clusterIndex());
    if (!redrawn)
        return;
    refreshClusters();
    showRedraw(*redrawn);
}

void TForm1::N4Click() {
    if (busy())
        return;
    BusyScope busy(*this);
    readParameters();
    const std::optional<krt::Redrawn> redrawn = game_.toggleStatus(*surface_, clusterIndex());
    if (!redrawn)
        return;
    clustersEdited();
    showRedraw(*redrawn);
}

void TForm1::N5Click() {
    if (busy())
        return;
    BusyScope busy(*this);
    readParameters();
    const std::optional<krt::Redrawn> redrawn = game_.deletePlanet(*surface_, planetIndex());
    if (!redrawn)
        return;
    refreshPlanets();
    showRedraw(*redrawn);
}
