#pragma once

// The dialog of "Расставить расы…": N race clusters and M empty clusters, the shape, the seed and
// the two options, with the proposed clusters ringed over the map and their fairness written in
// the dialog while it is open. Every change of a field lays the races out anew (LayOutRaces, on a
// worker, a few tens of milliseconds after the last change), so the preview follows the fields;
// OK keeps the lines of the request the fields show. The dialog itself changes nothing: the
// window appends the lines it chose through the game command, and a Cancel leaves the game, the
// journal and the undo history as they were.

#include "app/window_hooks.h"
#include "layout/race_layout.h"
#include "text/line_list.h"

#include <QDialog>
#include <QPointer>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
template <typename T> class QFutureWatcher;

namespace krt {

class Game;
class MapViewControls;

class LayoutDialog : public QDialog {
    Q_OBJECT
  public:
    /// Lays out beside `game`'s cluster list on the map size, cluster radius and scale the
    /// hooks read from the controls; rings the proposal on `mapView`.
    LayoutDialog(Game& game, WindowHooks hooks, MapViewControls& mapView,
                 QWidget* parent = nullptr);
    ~LayoutDialog() override;

    /// How long after the last change of a field the layout is made anew, in milliseconds.
    static constexpr int PreviewDelay = 30;

    /// Before the dialog is shown: takes the map as it is now and lays out the fields' request.
    /// The fields keep what they held the last time.
    void begin();
    /// After the dialog was shown, however it ended: the rings leave the map.
    void end();

    /// The request the fields make.
    LayoutOptions options() const;
    /// Sets the fields (a seed outside 0 to 4294967295 is shown as it is).
    void setOptions(const LayoutOptions& options);

    /// The layout of the fields' request is still being made.
    bool previewPending() const { return shown_ != wanted_; }
    /// Makes it now, if it is still being made, and shows it.
    void finishPreview();
    /// The layout shown (the rings and the figures).
    const LayoutResult& preview() const { return result_; }
    /// The text under the fields: the figures and the note, or the message.
    QString figuresText() const;
    /// The lines OK kept (empty unless the dialog was accepted).
    const LineList& chosenLines() const { return chosen_; }
    /// What OK placed, for the status line: "Расставлено: 9 рас, 1 пустой кластер; мин/макс
    /// 1.00".
    QString placedText() const;

    /// OK, when the request can be met: keeps its lines and closes. Otherwise nothing.
    void accept() override;
    void done(int result) override;

    QSpinBox* racesField;
    QSpinBox* emptiesField;
    QComboBox* shapeField;
    QLineEdit* seedField;
    QPushButton* nextSeedButton;
    QCheckBox* wrapField;
    QCheckBox* marginField;
    QLabel* figuresLabel;
    QPushButton* okButton;
    QPushButton* cancelButton;

  private:
    /// A field changed: the layout shown is stale until the next one is made.
    void changed();
    /// The delay after the last change has passed: a worker makes the layout.
    void startWorker();
    void workerDone();
    void showLayout(LayoutResult result, std::uint64_t generation);
    /// Shows `text` under the fields, as the figures label's text and accessible name.
    void showFigures(const QString& text);
    void takeNextSeed();
    void followShape();

    Game& game_;
    WindowHooks hooks_;
    /// The window may take the map view's controls down before its dialog.
    QPointer<MapViewControls> mapView_;
    QTimer* delay_;
    QFutureWatcher<LayoutResult>* watcher_;
    /// The map as begin() found it.
    LineList clusters_;
    std::int64_t mapSize_ = 0, radius_ = 0;
    int scale_ = 1;
    /// Each change of a field is a new generation; the layout shown and the one a worker makes
    /// are of the generation they were asked for.
    std::uint64_t wanted_ = 0, shown_ = 0, working_ = 0;
    bool active_ = false;
    LayoutResult result_;
    LineList chosen_;
};

} // namespace krt
