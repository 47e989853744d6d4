#include "app/accessibility.h"

#include "app/key_list.h"
#include "app/map_image.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace krt {

namespace {

QAccessibleInterface* MapImageAccessible(const QString&, QObject* object) {
    if (auto* map = qobject_cast<MapImage*>(object))
        return new QAccessibleWidget(map, QAccessible::Graphic);
    return nullptr;
}

} // namespace

void SetAccessibleText(QWidget* w, const QString& name, const QString& description) {
    w->setAccessibleName(name);
    w->setAccessibleDescription(description);
}

QString KeysDescription(const QString& command) {
    const QString keys = KeysFor(command);
    return keys.isEmpty() ? QString() : QStringLiteral("Клавиши: ") + keys;
}

QString CaptionAsName(const QString& caption) {
    QString name = caption.trimmed();
    if (name.endsWith(QLatin1Char('=')) || name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

void InstallAccessibleRoles() {
    static const bool installed = [] {
        QAccessible::installFactory(MapImageAccessible);
        return true;
    }();
    (void)installed;
}

void NameByCaptions(QWidget& root) {
    for (QLabel* label : root.findChildren<QLabel*>())
        if (QWidget* buddy = label->buddy())
            SetAccessibleText(buddy, CaptionAsName(label->text()), buddy->toolTip());
    for (QGroupBox* group : root.findChildren<QGroupBox*>())
        SetAccessibleText(group, CaptionAsName(group->title()), group->toolTip());
}

void NameButtonsByHints(QWidget& root) {
    for (QAbstractButton* b : root.findChildren<QAbstractButton*>())
        if (b->accessibleName().isEmpty() && b->text().isEmpty() && !b->toolTip().isEmpty())
            b->setAccessibleName(b->toolTip());
}

} // namespace krt
