#pragma once

// The map view's controls around Image1, attached to the window: the view zoom (Ctrl+wheel at
// the pointer, Ctrl++ / Ctrl+- / Ctrl+0, fit with Ctrl+9), the wheel's scrolling, the fit on
// start and on every redraw until the user zooms, the pointer's tooltip of what lies under it,
// the ring around the line selected in LB_Cl or LB_Pl, the kind marks with their legend, the
// rings of the clusters the race layout proposes, the PNG export, and the status line's word on
// a map too large to draw. The zoom is a view
// setting only: it never changes SE_PixYe and is never stored.

#include "app/window_hooks.h"
#include "picture/map_marks.h"
#include "text/line_list.h"
#include "view/map_index.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QListView;
class QMenu;
class QScrollArea;
class QToolButton;
class QWidget;

namespace krt {

class Dialogs;
class Game;
class MapImage;
class MapLegend;
struct Redrawn;

/// The zoom as the status bar shows it: whole per cent, thousands set off by a thin space
/// ("1 600 %").
QString ZoomText(double zoom);

class MapViewControls : public QObject {
    Q_OBJECT
  public:
    /// The widgets the controls attach to.
    struct Places {
        /// The main window: it holds the view's actions (their keys work anywhere in it) and
        /// the view menu.
        QWidget* window;
        MapImage* image;        // Image1
        QScrollArea* scrollBox; // ScrollBox1, around the image
        /// The status bar; the zoom label and the view button go left of `statusBarEnd`.
        QWidget* statusBar;
        QWidget* statusBarEnd;
        QListView* clusterList; // LB_Cl
        QListView* planetList;  // LB_Pl
    };

    /// Attaches to the window's map, its lists and its status bar; draws `game`'s lists.
    MapViewControls(Game& game, Dialogs& dialogs, WindowHooks hooks, const Places& places);
    ~MapViewControls() override;

    /// The zoom steps from 1/16 to 16.
    static const std::vector<double>& ZoomSteps();

    /// The window showed what a redraw of the model left (called by showRedraw).
    void redrawn(const Redrawn& redrawn);

    /// The index of what the bitmap shows, as of the last drawing or placing. Built when first
    /// asked for after a drawing (a hover, the kind marks), so a command that redraws a large
    /// map does not pay for it; from IndexInBackgroundFrom lines (clusters and planets) on it is
    /// built on a worker, and is empty until it is there.
    const MapIndex& index() const;
    static constexpr int IndexInBackgroundFrom = 40000;
    /// Whether the index of a large map is being built.
    bool indexing() const { return indexStale_ && indexing_ == drawings_; }
    /// The tooltip for the pointer at a bitmap position (empty where nothing is).
    QString tooltipAt(const QPointF& bitmapPosition, double bitmapPerDevice) const;
    /// The ring's spot of the selected cluster and planet line, if any.
    std::optional<MapSpot> clusterSpot() const { return clusterSpot_; }
    std::optional<MapSpot> planetSpot() const { return planetSpot_; }

    /// Whether the view fits the map on redraws (the user has not zoomed since start or since
    /// the last fit).
    bool fitting() const { return mode_ != Mode::Manual; }

    /// Rings over the bitmap (never in it) where the cluster lines `lines` would be drawn at
    /// `scale` with clusters of radius `clusterRadius`: the race layout's preview. Replaces the
    /// rings shown; unusable lines get none.
    void setPreview(const LineList& lines, int scale, int clusterRadius);
    /// Removes the preview's rings.
    void clearPreview();
    const std::vector<PreviewRing>& previewRings() const { return preview_; }

    /// Lines were appended to the lists by a command other than a click (the race layout's):
    /// the index takes them in, as after a click.
    void linesAppended();

    QAction* zoomInAction;
    QAction* zoomOutAction;
    QAction* actualSizeAction;
    QAction* fitAction;
    QAction* marksAction;
    QAction* savePictureAction;
    QToolButton* viewButton;
    QMenu* viewMenu;
    QLabel* zoomLabel;

  public slots:
    void zoomIn();
    void zoomOut();
    void actualSize();
    /// Fits the map into the view, enlarging by whole numbers when it is smaller than the view.
    void fitToWindow();
    void setMarks(bool on);
    void savePicture();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Mode { Fit, FitEnlarge, Manual };

    /// Sets the zoom keeping the bitmap point under `viewportPosition` where it is.
    void zoomAround(double zoom, QPointF viewportPosition);
    void step(int steps, QPointF viewportPosition);
    void fit(bool enlarge);
    QPointF viewportCentre() const;
    void showZoom();
    void rebuildIndex() const;
    /// The worker has built an index.
    void indexBuilt();
    void afterPress();
    /// Reads the selected lines anew; `scroll` brings a new ring into sight.
    void updateHighlight(bool scroll);
    void placeLegend();
    void repaintSpot(const std::optional<MapSpot>& spot);

    class Overlay;

    Game& game_;
    Dialogs& dialogs_;
    WindowHooks hooks_;
    QWidget* window_;
    QScrollArea* scrollBox_;
    QPointer<MapImage> image_;
    MapLegend* legend_;
    std::unique_ptr<Overlay> overlay_;
    Mode mode_ = Mode::Fit;
    int wheelRemainder_ = 0;
    // Mutable: the index is a cache of the drawing, built on first use.
    mutable MapIndex index_;
    mutable bool indexStale_ = false;
    /// The inputs of the last drawing and of the last redraw asked for (drawn or refused).
    std::optional<MapViewInputs> drawn_;
    std::optional<MapViewInputs> asked_;
    mutable int indexedClusters_ = 0, indexedPlanets_ = 0;
    /// Drawings so far, and the one whose index a worker builds (0 for none).
    quint64 drawings_ = 0;
    mutable quint64 indexing_ = 0;
    QFutureWatcher<MapIndex>* indexWatcher_;
    std::optional<MapSpot> clusterSpot_, planetSpot_;
    std::vector<PreviewRing> preview_;
    QString tooLargeText_;
};

} // namespace krt
