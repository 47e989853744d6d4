#pragma once

// The box of "Открыть партию…": the known games in a list (name, map size, races, planets, last
// change, folder), the latest changed first, the open game marked, and a folder chooser for a
// game folder anywhere else.

#include "games/game_folders.h"

#include <QDialog>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace krt {

class Dialogs;

class GamesDialog : public QDialog {
    Q_OBJECT
  public:
    /// `current` is the open game's folder (ending in "/"); `chooserStart` where the folder
    /// chooser opens.
    GamesDialog(const std::vector<GameSummary>& games, const QString& current,
                const QString& chooserStart, Dialogs& dialogs, QWidget* parent = nullptr);

    /// The folder chosen when the box was accepted, empty otherwise.
    QString chosenFolder() const { return chosen_; }

    /// The column texts of a game's row: name, size, races, planets, date, folder.
    static QStringList RowTexts(const GameSummary& game, bool open);

    QTreeWidget* list;
    QPushButton* openButton;
    QPushButton* folderButton;
    QPushButton* cancelButton;

  private:
    void openSelected();
    void chooseFolder();

    Dialogs& dialogs_;
    QString chooserStart_;
    QString chosen_;
};

} // namespace krt
