/*
 * Builds the dialog that lists the window's keys and looks up one action's keys, both from the
 * constant table kKeyList. The list and KeysFor() share KeyListKeysText(), so a key reads the same
 * wherever either shows it.
 */
#include "app/key_list.h"

#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace krt {

// Turns "Ctrl+Shift+Z; Ctrl+Y" into "Ctrl+Shift+Z, Ctrl+Y"; a row with one key has no separator
// and stays as it is.
QString KeyListKeysText(const KeyListRow& row) {
    return QString::fromUtf8(row.keys).replace(QStringLiteral("; "), QStringLiteral(", "));
}

// Compares the whole action text, so "Отменить" gives "Ctrl+Z", while "Новая партия" without its
// "…" finds nothing.
QString KeysFor(const QString& action) {
    for (const KeyListRow& row : kKeyList)
        if (QString::fromUtf8(row.action) == action)
            return KeyListKeysText(row);
    return QString();
}

QDialog* MakeKeyListBox(QWidget* parent) {
    auto* box = new QDialog(parent);
    box->setObjectName(QStringLiteral("KeyListBox"));
    box->setWindowTitle(QStringLiteral("Клавиши"));

    auto* list = new QTreeWidget(box);
    list->setObjectName(QStringLiteral("KeyList"));
    list->setAccessibleName(QStringLiteral("Клавиши"));
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Клавиши"), QStringLiteral("Действие")});
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const KeyListRow& row : kKeyList)
        list->addTopLevelItem(
            new QTreeWidgetItem({KeyListKeysText(row), QString::fromUtf8(row.action)}));
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(true);
    // The keyboard starts from a current row; the table has rows, so item 0 exists.
    list->setCurrentItem(list->topLevelItem(0));

    auto* close = new QPushButton(QStringLiteral("Закрыть"), box);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, box, &QDialog::accept);

    auto* layout = new QVBoxLayout(box);
    layout->addWidget(list);
    layout->addWidget(close, 0, Qt::AlignRight);
    box->resize(420, 260);
    return box;
}

} // namespace krt
