#pragma once

// The main window Form1: the whole user interface of a run, a view of the game model it owns.
//
// The model's four LineLists (clusters, planets, the memo and the work list) are the one store
// of the map and of the commands' working areas; the list views only show them. The controls
// are the parameter store: each handler reads them into the model's parameters when it runs,
// calls the model's command and shows what the command left (lists, race count, view switch,
// map). Code that changes a list directly calls the matching refresh.
//
// Long commands (the start-up, and Generate and Report) hold a BusyScope: while one runs,
// every other handler, the list menus and the map clicks return at once, so nothing runs on
// half-changed lists, and a close asked for meanwhile waits until the command has ended.

#include "app/dialogs.h"
#include "app/elided_label.h"
#include "app/event_pacer.h"
#include "app/window_hooks.h"
#include "files/list_prefetch.h"
#include "files/report_file.h"
#include "game/game.h"
#include "text/line_list.h"

#include <QFuture>
#include <QMainWindow>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;

namespace krt {
class CheckPage;
class GameMenu;
class TAboutBox;
class LayoutDialog;
class LineListModel;
class MapImage;
class MapViewControls;
class QImageSurface;
class RadioGroup;
class SpinEdit;
class UndoHistory;
} // namespace krt

class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    /// `appFolder` is the folder every file of the run lives in, ending in "/"; the program
    /// passes the folder of its executable (ProgramFolder()).
    TForm1(const QString& appFolder, krt::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    /// The folder of the real executable (symbolic links resolved), ending in "/".
    static QString ProgramFolder();

    // ---- data -------------------------------------------------------------------------
    const QString& appFolder() const { return AppFolder; }
    /// AppFolder followed directly by a bare file name.
    QString filePath(const QString& bareName) const { return AppFolder + bareName; }

    /// The game the window shows.
    krt::Game& game() { return game_; }
    krt::LineList& clusters() { return game_.clusters; } // LB_Cl
    krt::LineList& planets() { return game_.planets; }   // LB_Pl
    krt::LineList& memo() { return game_.memo; }         // Memo1
    krt::LineList& work() { return game_.work; }         // ListBox2
    /// The run's random source: 0 at start, drawn by placing, Generate and Report.
    krt::RandomState& random() { return game_.random; }

    /// The lists changed in any way: show them anew (selection cleared; sorted again in the
    /// sorted mode).
    void refreshClusters();
    void refreshPlanets();
    void refreshMemo();
    void refreshWork();
    /// Only the text of some lines changed, not their number: the selection is kept.
    void clustersEdited();

    krt::LineListModel& clusterModel() { return *clusterModel_; }
    krt::LineListModel& planetModel() { return *planetModel_; }
    krt::LineListModel& workModel() { return *workModel_; }

    /// Selected line of LB_Cl / LB_Pl, -1 when none.
    int clusterIndex() const;
    int planetIndex() const;
    int selectedLine(krt::MapList list) const;
    /// Selects `line` in LB_Cl or LB_Pl, shows that list's page and gives it the focus.
    void showLine(krt::MapList list, int line);
    /// SE_Races, both lists and the map shown anew from the game model.
    void showGame();
    void setClusterIndex(int i);
    void setPlanetIndex(int i);

    /// The game name as Windows-1251 bytes, as typed.
    std::string gameName() const;
    void setGameName(const std::string& name);

    /// Every parameter a command reads, as the controls hold them now.
    krt::GameParameters controlParameters() const;
    /// The thirteen stored parameters as the controls hold them now, and back.
    krt::Settings controlSettings() const;
    void applySettings(const krt::Settings& s);

    // ---- services for the handlers ------------------------------------------------------
    krt::Dialogs& dialogs() { return dialogs_; }
    /// The error box: the text followed by a full stop.
    void showError(const QString& text);
    /// Puts `text` on the status line beside the pointer readout as the last command's result,
    /// after the counts of the lists and of the map check's errors and warnings.
    void showStatus(const QString& text);
    /// The result showStatus last put on the status line.
    QString statusResult() const;
    /// The page "Проверка" of TN1: the map check and the fairness table.
    krt::CheckPage& checkPage() { return *checkPage_; }
    /// Processes pending window events once and returns.
    void processEvents();
    bool busy() const { return busyDepth_ > 0; }

    /// Held by a long command for its whole run.
    class BusyScope {
      public:
        explicit BusyScope(TForm1& form);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

      private:
        TForm1& form_;
    };

    /// Saves a list file unless the start-up could not read it (see ListState); returns the
    /// error text of a failed write.
    std::optional<QString> saveClusterList();
    std::optional<QString> savePlanetList();

    /// The model's redraw from the controls (SE_SizeM, SE_PixYe, SE_SizeGrid, SE_SizeC, RG2) and
    /// the two lists into Image1, with no busy check: the start-up calls it while it holds its
    /// BusyScope; SpeedButton1Click is this for the user. A scale below 1 is set to 1 in
    /// SE_PixYe; the cluster list view shows the lines as the redraw wrote them back.
    void RedrawMap();

    /// The view around the map: zoom, fit, tooltips, the selected line's ring, kind marks and
    /// the picture export.
    krt::MapViewControls& mapView() { return *mapView_; }

    /// Undo, redo and the journal (app/undo_history.h).
    krt::UndoHistory& history() { return *history_; }

    /// The games: new, open, save as, archive, the recent ones (app/game_menu.h).
    krt::GameMenu& gameMenu() { return *gameMenu_; }

    /// The dialog of "Расставить расы…" (app/layout_dialog.h); it keeps its fields for the run.
    krt::LayoutDialog& layoutDialog() { return *layoutDialog_; }

    /// The About box that SpeedButton6Click shows; the program creates it after the window.
    void setAboutBox(krt::TAboutBox* box) { aboutBox_ = box; }

    // ---- controls (object names as given) ---------------------------------------------
    QWidget* Panel7;
    QWidget* Panel2;
    QFrame* Panel3;
    QWidget* Panel4;
    QScrollArea* ScrollBox1;
    krt::MapImage* Image1;
    QListView* ListBox2;
    QListView* Memo1; // the memo's lines, shown as a list
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QGroupBox* GroupBox4;
    QGroupBox* GroupBox5;
    QTabWidget* TN1;
    QFrame* Panel5;
    QFrame* Panel6;
    QFrame* Panel1;
    QWidget* Panel8;
    QLabel* LabelXY;
    /// The status line beside LabelXY: text() holds the whole line, which a narrow window
    /// paints shortened in the middle.
    krt::ElidedLabel* LabelStatus;

    QLineEdit* Edit1;
    krt::SpinEdit* SE_SizeM;
    krt::SpinEdit* SE_Races;
    krt::SpinEdit* SE_SizeC;
    krt::SpinEdit* SE_HW;
    krt::SpinEdit* SE_DW;
    krt::SpinEdit* SE_Normal;
    krt::SpinEdit* SE_Super;
    krt::SpinEdit* SE_Big;
    krt::SpinEdit* SE_Rich;
    krt::SpinEdit* SE_Trash;
    krt::SpinEdit* SE_PixYe;
    krt::SpinEdit* SE_SizeGrid;
    krt::RadioGroup* RG2;
    krt::RadioGroup* RG1;
    QComboBox* CB_What;
    /// "Расставить расы…" under the placing modes: the race layout's dialog (BtnLayoutClick).
    QPushButton* BtnLayout;
    QListView* LB_Cl;
    QListView* LB_Pl;

    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;

    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QMenu* PopupMenu3;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QAction* N4;
    QAction* N5;

    QTimer* Timer1;
    // The splitters' handles carry the names Splitter3 and Splitter1 (RowSplitter),
    // Splitter4 (ColumnSplitter) and Splitter2 (ParamSplitter).
    QSplitter* RowSplitter;    // Panel7 | Panel2 | GroupBox1
    QSplitter* ColumnSplitter; // Panel3 over Panel4
    QSplitter* ParamSplitter;  // GroupBox3 over GroupBox4

    /// True from window creation until the deferred start-up begins.
    bool StartupPending = false;

  signals:
    /// The deferred start-up has ended: the lists and settings are read (or their error box
    /// has been answered) and the map is drawn.
    void startUpFinished();

  public slots:
    void FormCreate();
    void Timer1Timer();
    void FitMapLayout();
    /// Returns whether the window may close: false while a long command runs, and when a write
    /// failed (the error box has been shown); from the second failed close in a row on, the
    /// user is asked whether to close without saving, and OK lets the window close.
    bool FormCloseQuery();
    void Panel2Resize();

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void Image1MouseDown(int x, int y);
    void Image1MouseMove(int x, int y);
    void RG1Click();
    /// Opens the race layout's dialog; its OK appends the lines it chose as one command and
    /// draws them, and the check follows.
    void BtnLayoutClick();
    void N1Click();
    void N3Click();
    void N4Click();
    void N5Click();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// What the start-up learned of a list file. Only a list that was read, or whose file was
    /// missing, may be written over its file; one that was not read is written only while its
    /// file does not exist, so nothing the program could not read is ever replaced.
    enum class ListState { NotRead, Read, Failed };

    /// The start-up's reading, layout and first drawing (Timer1Timer's work).
    void runStartUp();
    void createControls();
    /// The window's parts beside its own controls: the map view's controls and the undo history.
    void createParts();
    /// What the window's parts ask of the window.
    krt::WindowHooks hooks();
    void chainTabOrder();
    void createMenus();
    void createShortcuts();
    void setAccessibleNames();
    QToolButton* makeButton(const char* name, const QString& hint);
    void setRowSizes(int panel7Width, int groupBox1Width);
    void setColumnSizes(int panel3Height);
    bool loadList(const QString& bareName, krt::ListFile& into, ListState& state);
    /// The large list files read ahead from window creation on, for the start-up tick.
    struct EarlyLists {
        std::optional<krt::EarlyListRead> clusters, planets;
    };
    void startReadingAhead();
    /// Puts the controls' values into the model's parameters before a command runs.
    void readParameters();
    /// Shows what a redraw of the model left: the corrected scale, the picture, the cluster
    /// lines it wrote back.
    void showRedraw(const krt::Redrawn& redrawn);
    std::optional<QString> saveList(const QString& bareName, const krt::LineList& list,
                                    ListState state);
    /// The settings file is written only when its settings were loaded at start-up or it does
    /// not exist: stored values the program never read are not replaced.
    bool settingsWritable() const;
    std::optional<QString> saveSettings();
    std::optional<QString> saveSettingsOnClose();
    /// The close's writes (the journal's line, both lists, ABOUT and the settings in one
    /// write); the first failure's text.
    std::optional<QString> writeCloseFiles();
    /// The Save command's writes (the journal's line, both lists, the settings); the first
    /// failure's text. Writing them all ends a row of failed closes.
    std::optional<QString> writeSaveFiles();
    /// Removes what interrupted saves left in AppFolder (see RemoveSaveLeftovers).
    void removeSaveLeftovers();
    void endBusy();
    /// Sets the rows the four list views lay out in one event round.
    void setListBatch(int rows);
    /// Saves the report file on a worker, answering events until it is written.
    krt::ReportSave saveReportFile(const krt::GameReport& report);
    /// Shows the list anew after lines were added, keeping the selected line selected.
    void reloadKeepingSelection(QListView* view, krt::LineListModel& model);

    QString AppFolder;
    krt::Dialogs& dialogs_;
    krt::TAboutBox* aboutBox_ = nullptr;
    krt::UndoHistory* history_ = nullptr;
    krt::CheckPage* checkPage_ = nullptr;
    krt::GameMenu* gameMenu_ = nullptr;
    krt::LayoutDialog* layoutDialog_ = nullptr;

    krt::Game game_;
    krt::LineListModel* clusterModel_;
    krt::LineListModel* planetModel_;
    krt::LineListModel* workModel_;
    krt::LineListModel* memoModel_;
    /// Paints on Image1's bitmap: DrawMap and the placing of clusters and planets.
    std::unique_ptr<krt::QImageSurface> surface_;
    krt::MapViewControls* mapView_ = nullptr;

    QFuture<EarlyLists> readingAhead_;
    EarlyLists early_;
    ListState clusterState_ = ListState::NotRead;
    ListState planetState_ = ListState::NotRead;
    bool settingsLoaded_ = false;
    int busyDepth_ = 0;
    bool closePending_ = false;
    /// The event rounds of the long commands and of the redraws they hold the lock for.
    krt::EventPacer pacer_;
    /// Failed closes in a row; a Save command that writes every file ends the row.
    int failedCloses_ = 0;
};
