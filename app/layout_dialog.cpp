/*
 * Turns the fields into a layout request and shows the answer as rings on the map and figures in a
 * label. Each edit raises wanted_ and restarts a short delay, after which startWorker() computes
 * on copies of the map and the request. workerDone() shows a result only if its generation is
 * still the wanted one, and showLayout() then brings shown_ level with it. accept() computes a
 * layout that is still pending in its own thread, so OK answers for the fields as they stand.
 * begin() has to run before each showing, because without active_ neither the worker nor OK does
 * anything.
 */
#include "app/layout_dialog.h"

#include "app/accessibility.h"
#include "app/check_page.h"
#include "app/map_view_widget.h"
#include "files/cp1251.h"
#include "game/game.h"
#include "text/fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace krt {

namespace {

QString Fixed(double v) {
    return QString::fromStdString(FixedText(v, 2));
}

// "9 рас, 1 пустой кластер": what a layout places.
QString CountsText(const LayoutResult& result) {
    // The result holds race and empty clusters in one list, so the empty ones are the remainder:
    // 10 lines with raceLines 9 read "9 рас, 1 пустой кластер".
    const int empties = result.lines.count() - result.raceLines;
    return CountedWord(result.raceLines, QStringLiteral("раса"), QStringLiteral("расы"),
                       QStringLiteral("рас")) +
           QStringLiteral(", ") +
           CountedWord(empties, QStringLiteral("пустой кластер"), QStringLiteral("пустых кластера"),
                       QStringLiteral("пустых кластеров"));
}

QSpinBox* MakeCount(const char* name, const QString& hint, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setToolTip(hint);
    // The layout itself refuses more than it can place; the field stops at its largest request.
    s->setRange(0, static_cast<int>(MaxLayoutClusters));
    s->setAccelerated(true);
    return s;
}

QLabel* MakeCaption(const QString& caption, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    // The buddy ties the caption to its field for assistive tools as well, so the field has to
    // exist before its caption is made.
    l->setBuddy(buddy);
    l->setAccessibleName(CaptionAsName(caption));
    return l;
}

} // namespace

LayoutDialog::LayoutDialog(Game& game, WindowHooks hooks, MapViewControls& mapView, QWidget* parent)
    : QDialog(parent), game_(game), hooks_(std::move(hooks)), mapView_(&mapView),
      delay_(new QTimer(this)), watcher_(new QFutureWatcher<LayoutResult>(this)) {
    setObjectName(QStringLiteral("LayoutDialog"));
    setWindowTitle(QStringLiteral("Расставить расы"));

    racesField =
        MakeCount("SE_LayoutRaces", QStringLiteral("Сколько кластеров-рас поставить"), this);
    racesField->setValue(8);
    emptiesField = MakeCount("SE_LayoutEmpties",
                             QStringLiteral("Сколько пустых кластеров поставить в самые большие "
                                            "промежутки"),
                             this);
    shapeField = new QComboBox(this);
    shapeField->setObjectName(QStringLiteral("CB_LayoutShape"));
    shapeField->setToolTip(
        QStringLiteral("Равномерно: как можно дальше друг от друга; Решётка: у каждой расы те же "
                       "соседи; Кольцо: по кругу вокруг центра карты"));
    // The item's data carries the enum value and its text only the name; options(), setOptions()
    // and followShape() go by the data, so the items' order and wording can change freely.
    for (LayoutShape shape : {LayoutShape::Spread, LayoutShape::Lattice, LayoutShape::Ring})
        shapeField->addItem(FromCp1251(std::string(LayoutShapeName(shape))),
                            static_cast<int>(shape));
    seedField = new QLineEdit(QStringLiteral("0"), this);
    seedField->setObjectName(QStringLiteral("Edit_LayoutSeed"));
    seedField->setToolTip(
        QStringLiteral("Зерно случайных чисел расстановки (от 0 до 4294967295): то же зерно даёт "
                       "те же места"));
    // Ten digits also admit numbers above 4294967295, such as 9999999999, and the empty field;
    // options() hands a too large number on as it is.
    seedField->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), this));
    nextSeedButton = new QPushButton(QStringLiteral("Другой"), this);
    nextSeedButton->setObjectName(QStringLiteral("BtnLayoutNextSeed"));
    nextSeedButton->setToolTip(QStringLiteral("Следующее зерно: другая расстановка"));
    // Enter is OK wherever the focus is.
    nextSeedButton->setAutoDefault(false);
    wrapField = new QCheckBox(QStringLiteral("Расстояния через край карты"), this);
    wrapField->setObjectName(QStringLiteral("CB_LayoutWrap"));
    wrapField->setToolTip(
        QStringLiteral("Края карты сомкнуты, как у генератора планет; без отметки — прямые "
                       "линии в пределах карты"));
    wrapField->setChecked(true);
    marginField = new QCheckBox(QStringLiteral("Не ближе радиуса к краю карты"), this);
    marginField->setObjectName(QStringLiteral("CB_LayoutMargin"));
    marginField->setToolTip(
        QStringLiteral("Каждый центр не меньше чем на радиус кластера внутри края карты"));
    marginField->setChecked(true);

    figuresLabel = new QLabel(this);
    figuresLabel->setObjectName(QStringLiteral("LabelLayoutFigures"));
    figuresLabel->setWordWrap(true);
    figuresLabel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    figuresLabel->setMargin(4);
    // Room for four lines: the counts, the two lines of distances and a note.
    figuresLabel->setMinimumHeight(4 * figuresLabel->fontMetrics().height() + 10);
    // The figures' lines whole, however large the numbers.
    figuresLabel->setMinimumWidth(figuresLabel->fontMetrics().horizontalAdvance(QStringLiteral(
                                      "До ближайшей чужой расы, св.лет (через край карты):  ")) +
                                  12);
    figuresLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A Tab stop, so that a screen reader reads the figures when the focus comes to them.
    figuresLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    okButton->setObjectName(QStringLiteral("BtnLayoutOk"));
    okButton->setText(QStringLiteral("OK"));
    okButton->setDefault(true);
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    cancelButton->setObjectName(QStringLiteral("BtnLayoutCancel"));
    cancelButton->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &LayoutDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LayoutDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(MakeCaption(QStringLiteral("Рас (N):"), racesField, this), racesField);
    form->addRow(MakeCaption(QStringLiteral("Пустых кластеров (M):"), emptiesField, this),
                 emptiesField);
    form->addRow(MakeCaption(QStringLiteral("Расположение:"), shapeField, this), shapeField);
    auto* seedRow = new QHBoxLayout;
    seedRow->addWidget(seedField, 1);
    seedRow->addWidget(nextSeedButton);
    form->addRow(MakeCaption(QStringLiteral("Зерно:"), seedField, this), seedRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(wrapField);
    layout->addWidget(marginField);
    layout->addWidget(figuresLabel, 1);
    layout->addWidget(buttons);

    SetAccessibleText(racesField, QStringLiteral("Число рас"), racesField->toolTip());
    SetAccessibleText(emptiesField, QStringLiteral("Число пустых кластеров"),
                      emptiesField->toolTip());
    SetAccessibleText(shapeField, QStringLiteral("Расположение"), shapeField->toolTip());
    SetAccessibleText(seedField, QStringLiteral("Зерно"), seedField->toolTip());
    SetAccessibleText(nextSeedButton, QStringLiteral("Другое зерно"), nextSeedButton->toolTip());
    SetAccessibleText(wrapField, wrapField->text(), wrapField->toolTip());
    SetAccessibleText(marginField, marginField->text(), marginField->toolTip());
    SetAccessibleText(okButton, QStringLiteral("OK"),
                      QStringLiteral("Поставить предложенные кластеры на карту"));
    SetAccessibleText(cancelButton, QStringLiteral("Отмена"),
                      QStringLiteral("Закрыть, ничего не ставя"));
    // Only the description is fixed here; the label's name follows its text through showFigures().
    figuresLabel->setAccessibleDescription(QStringLiteral("Предпросмотр расстановки"));
    // Each call puts the second widget right after the first, so the pairs have to run from first
    // to last.
    setTabOrder(racesField, emptiesField);
    setTabOrder(emptiesField, shapeField);
    setTabOrder(shapeField, seedField);
    setTabOrder(seedField, nextSeedButton);
    setTabOrder(nextSeedButton, wrapField);
    setTabOrder(wrapField, marginField);
    setTabOrder(marginField, figuresLabel);
    setTabOrder(figuresLabel, okButton);
    setTabOrder(okButton, cancelButton);

    // Single shot and restarted by each edit: typing "125" quickly asks for one layout, 30 ms
    // after the last digit, not for three.
    delay_->setSingleShot(true);
    delay_->setInterval(PreviewDelay);
    connect(delay_, &QTimer::timeout, this, &LayoutDialog::startWorker);
    connect(watcher_, &QFutureWatcher<LayoutResult>::finished, this, &LayoutDialog::workerDone);

    // Connected after the fields have their first values, so filling them above starts nothing;
    // begin() asks for the first layout.
    connect(racesField, &QSpinBox::valueChanged, this, &LayoutDialog::changed);
    connect(emptiesField, &QSpinBox::valueChanged, this, &LayoutDialog::changed);
    connect(shapeField, &QComboBox::currentIndexChanged, this, [this] {
        followShape();
        changed();
    });
    connect(seedField, &QLineEdit::textChanged, this, &LayoutDialog::changed);
    connect(nextSeedButton, &QPushButton::clicked, this, &LayoutDialog::takeNextSeed);
    connect(wrapField, &QCheckBox::toggled, this, &LayoutDialog::changed);
    connect(marginField, &QCheckBox::toggled, this, &LayoutDialog::changed);
    // The first shape was chosen before the signal was connected, so the seed fields are matched
    // to it here.
    followShape();
}

LayoutDialog::~LayoutDialog() {
    // Covers a dialog destroyed while still open, when done() has not taken the rings off; after
    // done() the second call changes nothing.
    end();
}

void LayoutDialog::begin() {
    const GameParameters p = hooks_.readControls();
    mapSize_ = p.gameSize;
    radius_ = p.clasterSize;
    scale_ = p.pixPerYe;
    // A copy that shares the lines: the worker reads it while the window stays as it is.
    clusters_ = game_.clusters;
    // What the last showing left goes first, so that after a Cancel chosenLines() is empty rather
    // than the lines of an earlier OK.
    chosen_.clear();
    result_ = {};
    setResult(QDialog::Rejected);
    active_ = true;
    showFigures(QString());
    racesField->setFocus();
    racesField->selectAll();
    // Beside the map, over the parameter column, so that the rings stay in sight.
    if (QWidget* w = parentWidget()) {
        // The size has to be settled before move(), which counts back from the right edge by
        // width(): with the edge at 1919 and a width of 400 the dialog starts at x = 1503.
        adjustSize();
        const QRect area = w->window()->geometry();
        move(area.right() - width() - 16, area.top() + 48);
    }
    // A new generation even if no field changed, since the map may have. It makes previewPending()
    // true, which startWorker() requires, and makes a worker left over from the last showing
    // stale.
    ++wanted_;
    delay_->stop();
    startWorker();
}

// A running worker is not stopped; with active_ false, workerDone() drops its result. result_ and
// chosen_ stay, so placedText() and chosenLines() can still be read after the dialog has closed.
void LayoutDialog::end() {
    active_ = false;
    delay_->stop();
    if (mapView_)
        mapView_->clearPreview();
}

LayoutOptions LayoutDialog::options() const {
    LayoutOptions o;
    o.races = racesField->value();
    o.empties = emptiesField->value();
    o.shape = static_cast<LayoutShape>(shapeField->currentData().toInt());
    bool ok = false;
    const qlonglong seed = seedField->text().toLongLong(&ok);
    // No seed at all is outside the range: the layout says what it takes.
    o.seed = ok ? seed : -1;
    o.distance = wrapField->isChecked() ? MapDistance::WrapAround : MapDistance::Straight;
    o.margin = marginField->isChecked();
    return o;
}

// Each field that really changes runs changed(), but the restarted delay merges them into one
// layout. The spin boxes clamp the counts to their range, while setText() passes by the seed's
// validator.
void LayoutDialog::setOptions(const LayoutOptions& o) {
    racesField->setValue(static_cast<int>(o.races));
    emptiesField->setValue(static_cast<int>(o.empties));
    shapeField->setCurrentIndex(shapeField->findData(static_cast<int>(o.shape)));
    seedField->setText(QString::number(o.seed));
    wrapField->setChecked(o.distance == MapDistance::WrapAround);
    marginField->setChecked(o.margin);
}

// From here until showLayout() runs, previewPending() is true and the rings and figures on show
// belong to the older request.
void LayoutDialog::changed() {
    ++wanted_;
    // OK makes the layout of the fields at once when it is still being made.
    okButton->setEnabled(true);
    delay_->start();
}

void LayoutDialog::startWorker() {
    if (!active_ || !previewPending() || watcher_->isRunning())
        return; // a worker that ends with a stale layout starts the next one
    // Noted before the run starts, so workerDone() can tell which request the result answers even
    // if fields change meanwhile.
    working_ = wanted_;
    // Everything is captured by value, and options() reads the widgets here, in the dialog's
    // thread. The worker must not touch the dialog's members, which may change or be gone while it
    // runs.
    watcher_->setFuture(QtConcurrent::run(
        [mapSize = mapSize_, radius = radius_, clusters = clusters_, options = options()] {
            return LayOutRaces(mapSize, radius, clusters, options);
        }));
}

// With working_ 4 and wanted_ 5 the finished layout is stale and dropped. If the delay is still
// running, its timeout starts generation 5; if it ran out while the worker was busy, startWorker()
// returned without effect then and has to be called here.
void LayoutDialog::workerDone() {
    if (!active_ || !previewPending())
        return;
    if (working_ == wanted_)
        showLayout(watcher_->result(), working_);
    else if (!delay_->isActive())
        startWorker();
}

void LayoutDialog::finishPreview() {
    if (!active_ || !previewPending())
        return;
    delay_->stop();
    // Computed in the calling thread, so the window waits for it. A worker still running is not
    // waited for: shown_ now equals wanted_, so workerDone() finds nothing pending and ignores its
    // result.
    showLayout(LayOutRaces(mapSize_, radius_, clusters_, options()), wanted_);
}

// result_ has to be set before figuresText() reads it. A failed layout takes the old rings off and
// disables OK until changed() enables it again.
void LayoutDialog::showLayout(LayoutResult result, std::uint64_t generation) {
    result_ = std::move(result);
    shown_ = generation;
    showFigures(figuresText());
    okButton->setEnabled(result_.ok);
    if (!mapView_)
        return;
    if (result_.ok)
        mapView_->setPreview(result_.lines, scale_, static_cast<int>(radius_));
    else
        mapView_->clearPreview();
}

QString LayoutDialog::figuresText() const {
    if (!result_.ok)
        return FromCp1251(result_.message);
    QString text = QStringLiteral("Будет поставлено: ") + CountsText(result_);
    // The distance is read from the fields, not from the result. They agree when showLayout()
    // calls this, because only a layout of the newest generation gets there.
    const QString way = options().distance == MapDistance::WrapAround
                            ? QStringLiteral("через край карты")
                            : QStringLiteral("по прямой");
    // rivalRatio vouches for all three figures: the smallest and largest distances are
    // dereferenced on its word, so a result with a ratio must carry them too.
    if (result_.rivalRatio)
        text += QStringLiteral("\nДо ближайшей чужой расы, св.лет (%1):\nнаименьшее %2, "
                               "наибольшее %3, мин/макс %4")
                    .arg(way, Fixed(*result_.smallestRival), Fixed(*result_.largestRival),
                         Fixed(*result_.rivalRatio));
    else
        text += QStringLiteral("\nДо ближайшей чужой расы (%1): соперников нет").arg(way);
    if (!result_.note.empty())
        text += QLatin1Char('\n') + FromCp1251(result_.note);
    return text;
}

// Reads result_, so after an OK it has to be called before the next begin(), which clears it.
QString LayoutDialog::placedText() const {
    QString text = QStringLiteral("Расставлено: ") + CountsText(result_);
    if (result_.rivalRatio)
        text += QStringLiteral("; мин/макс ") + Fixed(*result_.rivalRatio);
    return text;
}

void LayoutDialog::showFigures(const QString& text) {
    ShowAnnouncedText(figuresLabel, text);
    // A selectable label takes the focus by a click only, and a new text puts it back so: the
    // figures stay a Tab stop.
    figuresLabel->setFocusPolicy(Qt::StrongFocus);
}

// Finishing the preview first means that an OK pressed within the delay keeps the lines of the new
// fields, not of the layout on show. If that layout fails, the dialog stays open with the message
// in place of the figures.
void LayoutDialog::accept() {
    finishPreview();
    if (!active_ || !result_.ok)
        return;
    // Kept before closing, since QDialog::accept() ends in done() and whoever waits for the dialog
    // may then read chosenLines().
    chosen_ = result_.lines;
    QDialog::accept();
}

// OK, Cancel and Esc all end here, so the rings leave the map whichever way the dialog closes.
void LayoutDialog::done(int result) {
    end();
    QDialog::done(result);
}

// "41" becomes "42"; MaxLayoutSeed, anything above it and an empty field go to 0. Setting the text
// runs changed(), which asks for the new layout.
void LayoutDialog::takeNextSeed() {
    bool ok = false;
    const qlonglong seed = seedField->text().toLongLong(&ok);
    const qlonglong next = ok && seed >= 0 && seed < MaxLayoutSeed ? seed + 1 : 0;
    seedField->setText(QString::number(next));
}

// A disabled seed keeps its text and still goes into options(), so it is there again when the
// spread is chosen.
void LayoutDialog::followShape() {
    // The lattice and the ring draw nothing at random: the seed is the spread's alone.
    const bool spread =
        static_cast<LayoutShape>(shapeField->currentData().toInt()) == LayoutShape::Spread;
    seedField->setEnabled(spread);
    nextSeedButton->setEnabled(spread);
}

} // namespace krt
