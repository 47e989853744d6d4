#include "app/accessibility.h"

#include "app/form1.h"
#include "app/key_list.h"
#include "app/map_image.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"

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

void Name(QWidget* w, const QString& name, const QString& description = QString()) {
    w->setAccessibleName(name);
    w->setAccessibleDescription(description);
}

QString KeysDescription(const QString& action) {
    const QString keys = KeysFor(action);
    return keys.isEmpty() ? QString() : QStringLiteral("Клавиши: ") + keys;
}

} // namespace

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

void NameControls(TForm1& f) {
    InstallAccessibleRoles();

    // Fields named by their labels, groups by their captions; the hint describes.
    for (QLabel* label : f.findChildren<QLabel*>())
        if (QWidget* buddy = label->buddy())
            Name(buddy, CaptionAsName(label->text()), buddy->toolTip());
    for (QGroupBox* group : f.findChildren<QGroupBox*>())
        Name(group, CaptionAsName(group->title()), group->toolTip());
    Name(f.CB_What, CaptionAsName(f.GroupBox5->title()), f.CB_What->toolTip());

    // The command buttons carry their hints as names; the description gives their keys.
    for (QToolButton* b :
         {f.SpeedButton2, f.SpeedButton1, f.SpeedButton4, f.SpeedButton3, f.SpeedButton5})
        Name(b, b->toolTip(), KeysDescription(b->toolTip()));
    const QString about = QStringLiteral("О программе");
    Name(f.SpeedButton6, about, KeysDescription(about));

    // Controls without a label of their own.
    Name(f.LB_Cl, QStringLiteral("Кластеры"), f.LB_Cl->toolTip());
    Name(f.LB_Pl, QStringLiteral("Планеты"), f.LB_Pl->toolTip());
    Name(f.Image1, QStringLiteral("Карта"), f.Image1->toolTip());
    Name(f.ScrollBox1, QStringLiteral("Поле карты"));
    Name(f.ListBox2, QStringLiteral("Рабочий список"));
    Name(f.Memo1, QStringLiteral("Рабочий текст"));
    Name(f.TN1, QStringLiteral("Страницы"));
    Name(f.TN1->tabBar(), QStringLiteral("Страницы"));
    const std::pair<const char*, const char*> handles[] = {
        {"Splitter3", "Граница слева"},
        {"Splitter1", "Граница параметров"},
        {"Splitter4", "Граница под картой"},
        {"Splitter2", "Граница формирования"},
    };
    for (auto [handle, name] : handles)
        if (auto* w = f.findChild<QSplitterHandle*>(QLatin1String(handle)))
            Name(w, QString::fromUtf8(name));

    // Any other picture button without a name of its own is named by its hint.
    for (QAbstractButton* b : f.findChildren<QAbstractButton*>())
        if (b->accessibleName().isEmpty() && b->text().isEmpty() && !b->toolTip().isEmpty())
            b->setAccessibleName(b->toolTip());
}

} // namespace krt
