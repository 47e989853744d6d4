/*
 * Drives the view of the map bitmap: zoom, scrolling, kind marks, tooltips, rings around the
 * selected lines and saving a picture. Wheel and resize events reach it through an event filter on
 * the scroll area's viewport, and user commands through actions shared by the view menu and the
 * keyboard. After a redraw the window is expected to call redrawn(), which records what was drawn
 * and marks the index stale; the index is then rebuilt when a tooltip or the marks next ask for
 * it, on a worker if the lists are long. The overlay reads the controls' state at paint time, so a
 * change of state has to be followed by an update of the image.
 */
#include "app/map_view_widget.h"

#include "app/accessibility.h"
#include "app/dialogs.h"
#include "app/map_image.h"
#include "app/window_hooks.h"
#include "files/cp1251.h"
#include "game/game.h"
#include "generator/cluster_generator.h"
#include "map/records.h"
#include "picture/map_marks.h"
#include "picture/picture_export.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace krt {

namespace {

// How many planets one tooltip names; the rest are counted.
constexpr int TooltipPlanets = 5;

// Rounds outwards and then adds a pixel on each side, so that a fractional ratio leaves no
// unpainted edge: at ratio 2 a device span from 5 to 9 is 2.5 to 4.5 logical, becomes 2 to 5, and
// ends as 1 to 6.
QRect LogicalRect(const QRect& device, double ratio) {
    return QRectF(QPointF(device.topLeft()) / ratio, QSizeF(device.size()) / ratio)
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1);
}

} // namespace

/// The legend of the kind marks, above the scrolled map, in the view's top-right corner until
/// the mouse drags it elsewhere (off a cluster it would hide). It keeps its distance from the
/// view's top-right corner when the view changes size, and always stays inside the view.
class MapLegend : public QWidget {
  public:
    explicit MapLegend(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("MapLegend"));
        setAccessibleName(QStringLiteral("Легенда типов планет"));
        setToolTip(QStringLiteral("Легенда типов планет: её можно перетащить мышью"));
        setCursor(Qt::OpenHandCursor);
        resize(sizeHint());
    }
    // LegendSize is divided by the ratio to get logical pixels. toSize() rounds to the nearest
    // whole number and may round down, so one pixel is added: 103 device pixels at ratio 1.25 are
    // 82.4, rounded to 82, and 83 holds them all.
    QSize sizeHint() const override {
        const double r = devicePixelRatioF();
        return (QSizeF(LegendSize(r)) / r).toSize() + QSize(1, 1);
    }
    /// Puts the legend at its distance from the view's top-right corner, inside the view.
    void place() {
        // The size depends on the device ratio, which may have changed since the last placing, for
        // instance on a move to another screen.
        resize(sizeHint());
        const QSize room = parentWidget()->size();
        // The distance is measured from the right edge: in a view 800 wide, a legend 200 wide at
        // distance 6 starts at 594.
        const int x = room.width() - width() - fromTopRight_.x();
        // The inner max keeps the upper bound from falling below 0, which std::clamp does not
        // allow; a legend larger than the view therefore starts at 0. The stored distance is not
        // altered here, so the legend goes back to it once the view has room again.
        move(std::clamp(x, 0, std::max(0, room.width() - width())),
             std::clamp(fromTopRight_.y(), 0, std::max(0, room.height() - height())));
        // The legend shares its parent, the viewport, with the scrolled map and has to stay above
        // it in the stacking order.
        raise();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const double r = devicePixelRatioF();
        // Undoes Qt's scaling so that PaintLegend works in device pixels, the unit sizeHint()
        // assumes for LegendSize.
        p.scale(1 / r, 1 / r);
        PaintLegend(p, QPoint(0, 0), r);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        // The grabbed point in the legend's own coordinates; while it is set, a drag is under way.
        grab_ = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!grab_)
            return QWidget::mouseMoveEvent(event);
        // The new corner is worked out from the pointer's place in the parent, not from the last
        // step, so rounding and clamping do not add up during a drag.
        const QPoint topLeft = mapToParent(event->position().toPoint()) - *grab_;
        fromTopRight_ = {parentWidget()->width() - width() - topLeft.x(), topLeft.y()};
        place();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Releasing another button leaves the drag going.
        if (!grab_ || event->button() != Qt::LeftButton)
            return QWidget::mouseReleaseEvent(event);
        grab_.reset();
        setCursor(Qt::OpenHandCursor);
    }

  private:
    // Distance of the legend's right edge from the view's right edge, and of its top from the
    // view's top, in logical pixels. It may point outside the view after a drag past the edge;
    // place() clamps the position, not this value.
    QPoint fromTopRight_{6, 6};
    std::optional<QPoint> grab_;
};

/// Paints the marks (when on), the preview's rings and the selected lines' rings over Image1's
/// bitmap.
class MapViewControls::Overlay : public MapOverlay {
  public:
    explicit Overlay(MapViewControls& owner) : owner_(owner) {}
    bool marks = false;

    // Called by MapImage after the bitmap is painted, with the painter in device pixels. The order
    // is the stacking order: marks lowest, then preview rings, then the selected lines' rings. The
    // index is asked for just when marks are on, so painting without them never starts an index
    // build.
    void paintOver(QPainter& painter, const MapImage& image, const QRect& area) override {
        const MarkPlacement at{image.zoom(), {}, image.deviceRatio()};
        if (marks)
            PaintKindMarks(painter, owner_.index(), at, area);
        PaintPreviewRings(painter, owner_.preview_, at, area);
        for (const auto& spot : {owner_.clusterSpot_, owner_.planetSpot_})
            if (spot && HighlightBounds(*spot, at).intersects(area))
                PaintHighlight(painter, *spot, at);
    }

  private:
    // The controls own this overlay, and it reads their private fields while painting, so the
    // image must let go of it before they are destroyed.
    MapViewControls& owner_;
};

// The steps must stay ascending, since step() searches them by bisection. The ends equal
// MapImage's MinZoom and MaxZoom, and the steps above 1 are whole numbers, because setZoom() would
// cut a fraction off and the view would land between steps.
const std::vector<double>& MapViewControls::ZoomSteps() {
    static const std::vector<double> steps = {
        1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3,
        1,        2,        3,       4,       6,       8,       12,      16};
    return steps;
}

MapViewControls::MapViewControls(Game& game, Dialogs& dialogs, WindowHooks hooks,
                                 const Places& places)
    : QObject(places.window), game_(game), dialogs_(dialogs), hooks_(std::move(hooks)),
      window_(places.window), scrollBox_(places.scrollBox), image_(places.image),
      overlay_(std::make_unique<Overlay>(*this)),
      indexWatcher_(new QFutureWatcher<MapIndex>(this)) {
    setObjectName(QStringLiteral("MapViewControls"));
    image_->setOverlay(overlay_.get());
    image_->tooltipText = [this](const QPointF& b, double perDevice) {
        return tooltipAt(b, perDevice);
    };
    QWidget* viewport = scrollBox_->viewport();
    // Qt runs the filter installed last first, so this one sees a wheel event before the scroll
    // area's own filter and can keep it from scrolling.
    viewport->installEventFilter(this);
    // A child of the viewport, not of the image, so it stays put while the map scrolls beneath it.
    legend_ = new MapLegend(viewport);
    legend_->hide();

    auto action = [&](const char* name, const QString& text, QList<QKeySequence> keys) {
        auto* a = new QAction(text, window_);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        // Adding the action to the window makes its shortcut work while the menu is closed.
        window_->addAction(a);
        return a;
    };
    zoomInAction =
        action("ZoomInAction", QStringLiteral("Крупнее"),
               {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOutAction =
        action("ZoomOutAction", QStringLiteral("Мельче"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    actualSizeAction = action("ActualSizeAction", QStringLiteral("Пиксель в пиксель"),
                              {QKeySequence(Qt::CTRL | Qt::Key_0)});
    fitAction =
        action("FitAction", QStringLiteral("Вписать в окно"), {QKeySequence(Qt::CTRL | Qt::Key_9)});
    marksAction = action("MarksAction", QStringLiteral("Типы планет цветом"),
                         {QKeySequence(Qt::CTRL | Qt::Key_T)});
    marksAction->setCheckable(true);
    savePictureAction = action("SavePictureAction", QStringLiteral("Сохранить картинку…"),
                               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    connect(zoomInAction, &QAction::triggered, this, &MapViewControls::zoomIn);
    connect(zoomOutAction, &QAction::triggered, this, &MapViewControls::zoomOut);
    connect(actualSizeAction, &QAction::triggered, this, &MapViewControls::actualSize);
    connect(fitAction, &QAction::triggered, this, &MapViewControls::fitToWindow);
    // Connected to toggled, not triggered, so that a setChecked() from code reaches setMarks() as
    // well.
    connect(marksAction, &QAction::toggled, this, &MapViewControls::setMarks);
    connect(savePictureAction, &QAction::triggered, this, &MapViewControls::savePicture);

    viewMenu = new QMenu(window_);
    viewMenu->setObjectName(QStringLiteral("ViewMenu"));
    viewMenu->addActions({zoomInAction, zoomOutAction, actualSizeAction, fitAction});
    viewMenu->addSeparator();
    viewMenu->addAction(marksAction);
    viewMenu->addSeparator();
    viewMenu->addAction(savePictureAction);
    ExposeMenu(viewMenu);

    // On the status bar, left of the About button: the zoom and the view menu's button.
    zoomLabel = new QLabel(places.statusBar);
    zoomLabel->setObjectName(QStringLiteral("LabelZoom"));
    zoomLabel->setAccessibleDescription(QStringLiteral("Масштаб вида"));
    zoomLabel->setContentsMargins(4, 0, 4, 0);
    viewButton = new QToolButton(places.statusBar);
    viewButton->setObjectName(QStringLiteral("ViewButton"));
    viewButton->setText(QStringLiteral("Вид"));
    viewButton->setToolTip(QStringLiteral("Масштаб вида, типы планет цветом, картинка карты"));
    viewButton->setAccessibleName(QStringLiteral("Вид"));
    viewButton->setMenu(viewMenu);
    viewButton->setPopupMode(QToolButton::InstantPopup);
    viewButton->setAutoRaise(true);
    viewButton->setFixedHeight(22);
    if (auto* row = qobject_cast<QHBoxLayout*>(places.statusBar->layout())) {
        // indexOf() gives -1 for a widget that is not in the row; the two widgets then go to the
        // front.
        const int at = std::max(0, row->indexOf(places.statusBarEnd));
        row->insertWidget(at, zoomLabel);
        row->insertWidget(at + 1, viewButton);
    }
    // Fills the label and enables the zoom actions before the first zoom change.
    showZoom();

    // The watcher lives in the window's thread, so indexBuilt() runs there and may touch the index
    // without a lock.
    connect(indexWatcher_, &QFutureWatcher<MapIndex>::finished, this, &MapViewControls::indexBuilt);

    // Placing adds a line and draws it: the index then takes it in (after the window's own
    // handler, which is connected first).
    connect(image_, &MapImage::pressed, this, [this] { afterPress(); });
    // A change of selection scrolls the map to the line; a change in the list's contents just
    // moves the rings, so that editing does not make the map jump. The connections belong to the
    // models the lists have now: a list given another model later would need them made again.
    for (QListView* list : {places.clusterList, places.planetList}) {
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this] { updateHighlight(true); });
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { updateHighlight(true); });
        QAbstractItemModel* m = list->model();
        connect(m, &QAbstractItemModel::modelReset, this, [this] { updateHighlight(false); });
        connect(m, &QAbstractItemModel::dataChanged, this, [this] { updateHighlight(false); });
        connect(m, &QAbstractItemModel::layoutChanged, this, [this] { updateHighlight(false); });
    }
}

// The image may outlive the controls, and it holds a plain pointer to the overlay and a callback
// that captures this object; both are taken back here.
MapViewControls::~MapViewControls() {
    if (image_) {
        image_->setOverlay(nullptr);
        image_->tooltipText = {};
    }
}

// ---- zoom -------------------------------------------------------------------------------

QPointF MapViewControls::viewportCentre() const {
    return QRectF(scrollBox_->viewport()->rect()).center();
}

// Keeps the bitmap point under viewportPosition in place. The point is read at the old zoom, and
// the scroll bars are set after setZoom() has resized the image, as their ranges follow its size.
// With ratio 1, scrolled by 200 and the pointer at 100, the point is 300 at zoom 1; at zoom 2 it
// lies at 600, so the bar goes to 500. Near an edge the bar's range limits this.
void MapViewControls::zoomAround(double zoom, QPointF viewportPosition) {
    QScrollArea* area = scrollBox_;
    const QPointF onImage = image_->mapFrom(area->viewport(), viewportPosition);
    const QPointF bitmap = image_->bitmapPosition(onImage);
    image_->setZoom(zoom);
    const QPointF now = image_->widgetPosition(bitmap);
    area->horizontalScrollBar()->setValue(
        static_cast<int>(std::lround(now.x() - viewportPosition.x())));
    area->verticalScrollBar()->setValue(
        static_cast<int>(std::lround(now.y() - viewportPosition.y())));
    showZoom();
}

void MapViewControls::step(int steps, QPointF viewportPosition) {
    const std::vector<double>& s = ZoomSteps();
    double z = image_->zoom();
    for (; steps > 0; --steps) {
        // The small factor keeps a zoom equal to a step, but for rounding, from being found as its
        // own successor: from 1 the search gives 2.
        auto next = std::upper_bound(s.begin(), s.end(), z * (1 + 1e-9));
        z = next == s.end() ? s.back() : *next;
    }
    for (; steps < 0; ++steps) {
        // The first step not below z is z's own step or the one above it, so the one before it is
        // the next smaller: from 1 that is 2/3.
        auto below = std::lower_bound(s.begin(), s.end(), z * (1 - 1e-9));
        z = below == s.begin() ? s.front() : *(below - 1);
    }
    // A zoom chosen by hand ends fitting, so later resizes and redraws leave it alone.
    mode_ = Mode::Manual;
    zoomAround(z, viewportPosition);
}

void MapViewControls::zoomIn() {
    step(1, viewportCentre());
}

void MapViewControls::zoomOut() {
    step(-1, viewportCentre());
}

void MapViewControls::actualSize() {
    mode_ = Mode::Manual;
    zoomAround(1, viewportCentre());
}

void MapViewControls::fitToWindow() {
    // The mode is remembered so that a resize of the view or a new drawing fits the map again.
    mode_ = Mode::FitEnlarge;
    fit(true);
}

// Takes the smaller of the two side ratios, so that the whole bitmap shows. A view of 800 x 600 at
// ratio 1 gives 0.6 for a 1000 x 1000 bitmap; a 300 x 200 one would get 2.67, which setZoom() cuts
// to 2, or 1 without enlarge.
void MapViewControls::fit(bool enlarge) {
    const QImage& bitmap = image_->image();
    if (bitmap.isNull())
        return;
    // The viewport's size as if no scroll bars were shown; with its present size the result would
    // depend on whether bars happen to be visible.
    const QSize room = scrollBox_->maximumViewportSize();
    const double ratio = image_->deviceRatio();
    double z =
        std::min(room.width() * ratio / bitmap.width(), room.height() * ratio / bitmap.height());
    if (!enlarge)
        z = std::min(z, 1.0);
    image_->setZoom(z);
    showZoom();
}

QString ZoomText(double zoom) {
    // Whole per cent, thousands set off by a thin space: "6 %", "60 %", "1 600 %".
    const auto percent = static_cast<qint64>(std::llround(zoom * 100));
    QString digits = QString::number(percent);
    // Goes from the right, so an insertion does not shift the places still to come; the test at >
    // 0 prevents a leading space. For 1600 the single insertion is at 1.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QChar(0x2009));
    return digits + QStringLiteral(" %");
}

void MapViewControls::showZoom() {
    const double z = image_->zoom();
    ShowAnnouncedText(zoomLabel, ZoomText(z));
    // Exact comparison works because setZoom() clamps to these very constants.
    zoomInAction->setEnabled(z < MapImage::MaxZoom);
    zoomOutAction->setEnabled(z > MapImage::MinZoom);
}

bool MapViewControls::eventFilter(QObject* watched, QEvent* event) {
    QScrollArea* area = scrollBox_;
    if (watched == area->viewport()) {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint delta = wheel->angleDelta();
            // Some platforms turn the wheel's movement sideways while a modifier is held, so the
            // horizontal delta stands in when the vertical one is 0.
            const int dy = delta.y() != 0 ? delta.y() : delta.x();
            if (wheel->modifiers() & Qt::ControlModifier) {
                // A notch is 120 units, but fine wheels and touchpads send less at a time. The
                // rest is carried over: three deltas of 50 make 150, one step, and 30 remain.
                // Division truncates towards zero, so turning the other way works alike.
                wheelRemainder_ += dy;
                const int steps = wheelRemainder_ / 120;
                wheelRemainder_ -= steps * 120;
                if (steps != 0)
                    step(steps, wheel->position());
                // Consumed even when no full step has gathered, or the map would scroll while Ctrl
                // is held.
                return true;
            }
            if (wheel->modifiers() & Qt::ShiftModifier) {
                QScrollBar* bar = area->horizontalScrollBar();
                // One notch moves as many single steps as the system's wheel lines: with 3 lines
                // and a single step of 20, a delta of 120 moves the bar back by 60.
                bar->setValue(bar->value() -
                              dy * QApplication::wheelScrollLines() * bar->singleStep() / 120);
                return true;
            }
        } else if (event->type() == QEvent::Resize) {
            // The event is not consumed: it goes on to the scroll area after the legend and the
            // fit are dealt with.
            placeLegend();
            if (mode_ != Mode::Manual)
                fit(mode_ == Mode::FitEnlarge);
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- what the bitmap shows ------------------------------------------------------------

void MapViewControls::redrawn(const Redrawn& redrawn) {
    const GameParameters& p = game_.params;
    const MapViewInputs in{p.gameSize, p.pixPerYe, p.gridSize, p.clasterSize, p.show};
    // Kept even when nothing was drawn, so that savePicture() can still save a map too large for
    // the view.
    asked_ = in;
    if (redrawn.drawn) {
        drawn_ = in;
        // Both are set before anything below can lead to a lookup. The new number also tells
        // indexBuilt() that an index begun for an earlier drawing is out of date.
        indexStale_ = true;
        ++drawings_;
        if (mode_ != Mode::Manual)
            fit(mode_ == Mode::FitEnlarge);
        // The status is cleared only while it still shows this message, so that a later one from
        // elsewhere is not wiped.
        if (!tooLargeText_.isEmpty() && hooks_.shownStatus() == tooLargeText_)
            hooks_.putStatus(QString());
        tooLargeText_.clear();
        // The scale may have changed, so the rings are worked out again, without scrolling.
        updateHighlight(false);
        image_->update();
        return;
    }
    if (in.mapSize > 0 && MapPixels(in.mapSize, EffectiveScale(in.scale)) > MaxMapSide()) {
        tooLargeText_ = QStringLiteral("Карта %1 пикс. больше предела %2 — уменьшите масштаб")
                            .arg(PictureSideText(in.mapSize, in.scale))
                            .arg(MaxMapSide());
        hooks_.putStatus(tooLargeText_);
    }
}

// Builds on demand, so several redraws in a row cost one build at most when nobody looks in
// between. While a worker is busy the result is empty, so callers must cope with finding nothing.
const MapIndex& MapViewControls::index() const {
    if (indexStale_)
        rebuildIndex();
    return index_;
}

void MapViewControls::rebuildIndex() const {
    if (!drawn_) {
        indexStale_ = false;
        return;
    }
    if (game_.clusters.count() + game_.planets.count() < IndexInBackgroundFrom) {
        indexStale_ = false;
        index_ = MapIndex::Build(*drawn_, game_.clusters, game_.planets);
        // The counts the index covers; afterPress() compares the lists with them to notice placed
        // lines.
        indexedClusters_ = game_.clusters.count();
        indexedPlanets_ = game_.planets.count();
        return;
    }
    // A map of a million lines takes a good part of a second to index: a worker builds it from
    // copies of the lists (which share their lines) while the window answers. Until it is there
    // the index is empty: the tooltip shows the map's own hint and the marks are not painted.
    index_ = MapIndex();
    // Paints and tooltips keep asking while the index is stale; this test stops each of them from
    // starting another worker.
    if (indexing_ == drawings_)
        return; // this drawing's index is on its way
    indexing_ = drawings_;
    // The worker uses its own copies and nothing of this object, so the lists may change
    // meanwhile. Setting a new future also stops the watcher from reporting an earlier one.
    indexWatcher_->setFuture(
        QtConcurrent::run([in = *drawn_, clusters = game_.clusters, planets = game_.planets] {
            return MapIndex::Build(in, clusters, planets);
        }));
}

void MapViewControls::indexBuilt() {
    MapIndex built = indexWatcher_->future().takeResult();
    // Dropped when a newer drawing asked for an index of its own meanwhile.
    if (indexing_ != drawings_ || !indexStale_)
        return;
    index_ = std::move(built);
    indexStale_ = false;
    // Lines placed since the copies were taken.
    index_.extend(game_.clusters, game_.planets);
    indexedClusters_ = game_.clusters.count();
    indexedPlanets_ = game_.planets.count();
    // Paints made during the build found an empty index and so showed no marks.
    if (overlay_->marks)
        image_->update();
}

void MapViewControls::linesAppended() {
    afterPress();
}

// Lines that give no spot are left out, so preview_ may be shorter than the list. Each ring keeps
// whether its cluster line has a race.
void MapViewControls::setPreview(const LineList& lines, int scale, int clusterRadius) {
    preview_.clear();
    preview_.reserve(static_cast<std::size_t>(lines.count()));
    for (int i = 0; i < lines.count(); ++i)
        if (const std::optional<MapSpot> spot = ClusterSpot(lines.get(i), scale, clusterRadius))
            preview_.push_back({*spot, ReadClusterLine(lines.get(i)).isRace()});
    image_->update();
}

void MapViewControls::clearPreview() {
    if (preview_.empty())
        return;
    preview_.clear();
    image_->update();
}

// Notices new lines by the list lengths alone, so a press that placed nothing ends here at once.
// An edit that keeps the lengths goes unnoticed as well.
void MapViewControls::afterPress() {
    if (game_.clusters.count() == indexedClusters_ && game_.planets.count() == indexedPlanets_)
        return;
    if (indexStale_) {
        // Not built since the drawing: it will be built with the placed lines in it.
        if (overlay_->marks)
            image_->update();
        return;
    }
    index_.extend(game_.clusters, game_.planets);
    indexedClusters_ = game_.clusters.count();
    indexedPlanets_ = game_.planets.count();
    // The window repaints what the placing drew; the marks reach a little further.
    if (overlay_->marks)
        image_->update();
}

// The reach is 4 device pixels but at least 2 bitmap pixels: at zoom 1/4 a device pixel covers 4
// bitmap pixels, which gives 16; at zoom 4 the product is 1, so 2 applies.
QString MapViewControls::tooltipAt(const QPointF& b, double bitmapPerDevice) const {
    const double tolerance = std::max(2.0, 4 * bitmapPerDevice);
    QStringList lines;
    const std::vector<int> planets = index().planetsNear(b.x(), b.y(), tolerance);
    int named = 0;
    for (int i : planets) {
        const MapPlanet& p = index().planets()[static_cast<std::size_t>(i)];
        // The index may be older than the list, so its line number is checked before it is used.
        if (p.line >= game_.planets.count())
            continue;
        if (named++ == TooltipPlanets)
            break;
        const PlanetDetails d = ReadPlanetDetails(game_.planets.get(p.line));
        const QString kind = p.kind ? QString::fromLatin1(KindDisplayName(*p.kind))
                                    : QStringLiteral("тип неизвестен");
        const QString owner = d.owner.empty() ? QStringLiteral("без владельца")
                                              : QStringLiteral("владелец ") + FromCp1251(d.owner);
        lines << QStringLiteral("Планета %1: %2, %3, %4, S=%5, R=%6")
                     .arg(FromCp1251(d.number), kind, FromCp1251(d.name), owner, FromCp1251(d.size),
                          FromCp1251(d.resources));
    }
    if (static_cast<int>(planets.size()) > TooltipPlanets)
        lines << QStringLiteral("… и ещё %1").arg(planets.size() - TooltipPlanets);
    const std::vector<int> clusters = index().clustersAt(b.x(), b.y(), tolerance);
    if (!clusters.empty()) {
        const MapCluster& c = index().clusters()[static_cast<std::size_t>(clusters.front())];
        if (c.line < game_.clusters.count())
            lines << QStringLiteral("Кластер N=%1: «%2», %3")
                         .arg(c.line)
                         .arg(FromCp1251(game_.clusters.get(c.line)),
                              c.race ? QString::fromLatin1(RaceName(c.raceNumber))
                                     : QStringLiteral("пустой"));
    }
    // Empty when nothing is near; MapImage then falls back to the widget's own hint.
    return lines.join(QLatin1Char('\n'));
}

// ---- the selected line ----------------------------------------------------------------

void MapViewControls::repaintSpot(const std::optional<MapSpot>& spot) {
    if (!spot)
        return;
    const MarkPlacement at{image_->zoom(), {}, image_->deviceRatio()};
    image_->update(LogicalRect(HighlightBounds(*spot, at), image_->deviceRatio()));
}

// Works out both rings afresh from the current selection and compares them with those shown. One
// click can send both currentChanged and selectionChanged; the second call finds no difference and
// returns, so the map scrolls once.
void MapViewControls::updateHighlight(bool scroll) {
    std::optional<MapSpot> cluster, planet;
    // Before the first drawing there is no scale to place a line by, so both spots stay empty.
    if (drawn_) {
        const int c = hooks_.selectedIn(MapList::Clusters), p = hooks_.selectedIn(MapList::Planets);
        if (c >= 0 && c < game_.clusters.count())
            cluster = ClusterSpot(game_.clusters.get(c), drawn_->scale, drawn_->clusterRadius);
        if (p >= 0 && p < game_.planets.count())
            planet = PlanetSpot(game_.planets.get(p), drawn_->scale);
    }
    auto same = [](const std::optional<MapSpot>& a, const std::optional<MapSpot>& b) {
        // The radius counts too: a redraw may change it while the centre stays.
        return a.has_value() == b.has_value() &&
               (!a || (a->x == b->x && a->y == b->y && a->radius == b->radius));
    };
    const bool clusterMoved = !same(cluster, clusterSpot_),
               planetMoved = !same(planet, planetSpot_);
    if (!clusterMoved && !planetMoved)
        return;
    // The old places are marked for repainting before the spots are overwritten, the new ones
    // after. update() merely queues the paint, so by then the overlay sees the new spots.
    repaintSpot(clusterSpot_);
    repaintSpot(planetSpot_);
    clusterSpot_ = cluster;
    planetSpot_ = planet;
    repaintSpot(clusterSpot_);
    repaintSpot(planetSpot_);
    if (!scroll)
        return;
    // When both have moved, the cluster is the one scrolled to.
    const std::optional<MapSpot>& shown = clusterMoved && cluster ? cluster : planet;
    if (!shown || !(clusterMoved || planetMoved))
        return;
    // A line may name a place off the map, so the 64-bit coordinates are clamped to the bitmap
    // before they are narrowed to int.
    const QPointF centre = image_->widgetPositionOfPixel(QPoint(
        static_cast<int>(std::clamp<std::int64_t>(shown->x, 0, image_->image().width() - 1)),
        static_cast<int>(std::clamp<std::int64_t>(shown->y, 0, image_->image().height() - 1))));
    const QSize view = scrollBox_->viewport()->size();
    // The ring's radius in logical pixels plus a margin of 12, but no more than half the view's
    // shorter side, beyond which the margins could not be met. Radius 40 at zoom 2 and ratio 1
    // gives 92; in a view 150 high it is cut to 75.
    const int reach = static_cast<int>(std::min<double>(
        static_cast<double>(shown->radius) * image_->zoom() / image_->deviceRatio() + 12,
        std::min(view.width(), view.height()) / 2.0));
    scrollBox_->ensureVisible(static_cast<int>(centre.x()), static_cast<int>(centre.y()), reach,
                              reach);
}

// ---- marks and the picture ------------------------------------------------------------

void MapViewControls::placeLegend() {
    legend_->place();
}

void MapViewControls::setMarks(bool on) {
    // When called from code, setChecked() emits toggled and enters this method once more; the
    // action then agrees with the argument, so it goes no deeper.
    if (marksAction->isChecked() != on)
        marksAction->setChecked(on);
    overlay_->marks = on;
    placeLegend();
    legend_->setVisible(on);
    image_->update();
}

void MapViewControls::savePicture() {
    if (hooks_.isBusy())
        return;
    // The order matters: index 1 is preselected when marks are on, and is tested below to choose
    // the marked picture.
    const QStringList filters = {QStringLiteral("Карта как есть (*.png)"),
                                 QStringLiteral("Карта с типами планет и легендой (*.png)")};
    const QString suggested =
        hooks_.pathInFolder(FromCp1251(hooks_.readControls().gameName) + QStringLiteral(".png"));
    const SaveFileAnswer answer =
        dialogs_.saveFileName(window_, QStringLiteral("Сохранить картинку"), suggested, filters,
                              marksAction->isChecked() ? 1 : 0);
    if (answer.path.isEmpty())
        return;
    QString path = answer.path;
    // Added only to a name without any suffix: "map" becomes "map.png", while "map.v2" stays as
    // typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");

    const GameParameters& p = game_.params;
    // What the last redraw was asked to show; before any, what the controls would draw.
    MapViewInputs in{p.gameSize, p.pixPerYe, p.gridSize, p.clasterSize, p.show};
    // What was asked for is used, not what was last drawn, so a map refused by the view for its
    // size is the one rendered.
    if (asked_)
        in = *asked_;
    else {
        const GameParameters c = hooks_.readControls();
        in = {c.gameSize, c.pixPerYe, c.gridSize, c.clasterSize, c.show};
    }
    // Rendered anew from the lists, not taken from the screen, so the zoom, preview rings and
    // selection rings do not enter the file.
    const Picture picture =
        RenderPicture(in, game_.clusters, game_.planets,
                      answer.filter == 1 ? PictureKind::Marked : PictureKind::Bitmap);
    if (picture.stop == Picture::Stop::NoMap) {
        hooks_.putStatus(QStringLiteral("Картинка не сохранена: размер карты не больше 0"));
        return;
    }
    if (picture.stop == Picture::Stop::TooLarge) {
        hooks_.putStatus(
            QStringLiteral("Картинка не сохранена: карта %1 пикс. больше предела %2 и в масштабе 1")
                .arg(PictureSideText(in.mapSize, 1))
                .arg(MaxMapSide()));
        return;
    }
    // A value here is the error text; an empty optional means the file was written.
    if (const std::optional<QString> error = SavePicture(path, picture.image)) {
        hooks_.putError(*error);
        return;
    }
    // The picture may have been rendered at a smaller scale to fit the limit; the message then
    // gives both scales, so the user knows the file differs from the request.
    if (picture.reduced())
        hooks_.putStatus(QStringLiteral("Картинка сохранена в масштабе %1: в масштабе %2 карта %3 "
                                        "пикс. больше предела %4 — %5")
                             .arg(picture.scale)
                             .arg(picture.askedScale)
                             .arg(PictureSideText(in.mapSize, picture.askedScale))
                             .arg(MaxMapSide())
                             .arg(path));
    else
        hooks_.putStatus(QStringLiteral("Картинка сохранена: %1").arg(path));
}

} // namespace krt
