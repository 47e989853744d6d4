/*
 * Shows the known games as rows and hands back one folder, picked from the list or through the
 * folder chooser. Both ways set chosen_ and then accept the box, so the folder stays empty after a
 * cancel. Whether the folder can be opened as a game is not checked here; that is left to the
 * caller.
 */
#include "app/games_dialog.h"

#include "app/dialogs.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace krt {

namespace {

// Holds the folder as it was given, in column 0. The text of the last column has native separators
// and is for reading only.
constexpr int kFolderRole = Qt::UserRole + 1;

} // namespace

// The order must match the header labels and the column numbers used in the constructor. A game
// without a valid change time gets an empty cell.
QStringList GamesDialog::RowTexts(const GameSummary& game, bool open) {
    QString name = game.name;
    if (open)
        name += QStringLiteral(" (открыта)");
    return {name,
            QString::number(game.size),
            QString::number(game.races),
            QString::number(game.planets),
            game.changed.isValid() ? game.changed.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                   : QString(),
            QDir::toNativeSeparators(game.folder)};
}

// The rows keep the order of `games`; nothing is sorted here, so the caller must pass the latest
// changed first for the caption to hold.
GamesDialog::GamesDialog(const std::vector<GameSummary>& games, const QString& current,
                         const QString& chooserStart, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), chooserStart_(chooserStart) {
    setObjectName(QStringLiteral("GamesDialog"));
    setWindowTitle(QStringLiteral("Открыть партию"));

    auto* caption = new QLabel(QStringLiteral("Партии (последние изменённые сверху):"), this);
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("GamesList"));
    list->setAccessibleName(QStringLiteral("Партии"));
    caption->setBuddy(list);
    list->setColumnCount(6);
    list->setHeaderLabels({QStringLiteral("Партия"), QStringLiteral("Размер"),
                           QStringLiteral("Расы"), QStringLiteral("Планеты"),
                           QStringLiteral("Изменена"), QStringLiteral("Папка")});
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    for (const GameSummary& game : games) {
        // A plain string comparison: the open game is marked only if both paths are spelled alike,
        // closing slash included.
        const bool open = game.folder == current;
        auto* item = new QTreeWidgetItem(RowTexts(game, open));
        item->setData(0, kFolderRole, game.folder);
        for (int c : {1, 2, 3})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (open) {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
        }
        list->addTopLevelItem(item);
    }
    // Columns 0 to 4 fit their contents; the sixth, the folder, takes the width that is left.
    for (int c = 0; c < 5; ++c)
        list->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(true);
    // The first row starts as the current one, so the default button can open it at once. An empty
    // list has no current row.
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));

    openButton = new QPushButton(QStringLiteral("Открыть"), this);
    openButton->setObjectName(QStringLiteral("OpenGameButton"));
    openButton->setDefault(true);
    // Set by hand, because the signal that keeps the button up to date is connected only after the
    // first row was made current.
    openButton->setEnabled(list->currentItem() != nullptr);
    folderButton = new QPushButton(QStringLiteral("Другая папка…"), this);
    folderButton->setObjectName(QStringLiteral("ChooseFolderButton"));
    folderButton->setToolTip(QStringLiteral("Открыть партию из папки вне списка"));
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));

    connect(list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { openButton->setEnabled(item != nullptr); });
    connect(list, &QTreeWidget::itemActivated, this, [this] { openSelected(); });
    connect(openButton, &QPushButton::clicked, this, &GamesDialog::openSelected);
    connect(folderButton, &QPushButton::clicked, this, &GamesDialog::chooseFolder);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(folderButton);
    buttons->addStretch(1);
    buttons->addWidget(openButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    resize(640, 300);
}

// Serves the button and the activation of a row alike; without a current row the box stays open.
void GamesDialog::openSelected() {
    const QTreeWidgetItem* item = list->currentItem();
    if (!item)
        return;
    // The folder is set before accept(), which ends the box, so that the caller finds it there.
    chosen_ = item->data(0, kFolderRole).toString();
    accept();
}

void GamesDialog::chooseFolder() {
    const QString folder =
        dialogs_.chooseFolder(this, QStringLiteral("Папка партии"), chooserStart_);
    // An empty answer means that no folder was chosen; the box stays open with its list.
    if (folder.isEmpty())
        return;
    // FolderPath brings the chooser's answer into the form in which the program handles folders.
    chosen_ = FolderPath(folder);
    accept();
}

} // namespace krt
