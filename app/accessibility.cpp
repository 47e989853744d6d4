#include "app/accessibility.h"

#include "app/key_list.h"
#include "app/map_image.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace krt {

namespace {

QAccessibleInterface* MapImageAccessible(const QString&, QObject* object) {
    if (auto* map = qobject_cast<MapImage*>(object))
        return new QAccessibleWidget(map, QAccessible::Graphic);
    return nullptr;
}

/// The open pop-up menus whose accessible parent is the application (a submenu's parent is its
/// menu's item).
QList<QMenu*> OpenMenus(const QAccessibleInterface* application) {
    QList<QMenu*> menus;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(w);
        if (!menu || !menu->isVisible())
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
        if (iface && iface->parent() == application)
            menus << menu;
    }
    return menus;
}

/// The application with its open menus after its windows: Qt's own interface counts the windows
/// but no pop-up, while an open menu names the application as its parent.
class ApplicationWithMenus : public QAccessibleApplication {
  public:
    int childCount() const override {
        return QAccessibleApplication::childCount() + static_cast<int>(OpenMenus(this).size());
    }
    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QMenu*> menus = OpenMenus(this);
        return index - windows < menus.size()
                   ? QAccessible::queryAccessibleInterface(menus[index - windows])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0 || !child)
            return window;
        const int menu = static_cast<int>(OpenMenus(this).indexOf(child->object()));
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + menu;
    }
};

QAccessibleInterface* ApplicationAccessible(const QString&, QObject* object) {
    if (object && object == QCoreApplication::instance())
        return new ApplicationWithMenus;
    return nullptr;
}

/// The news of a menu's opening and closing, and its first item active when the keyboard
/// opened it.
class MenuNews : public QObject {
  public:
    explicit MenuNews(QMenu* menu) : QObject(menu), menu_(menu) {
        menu->installEventFilter(this);
        connect(menu, &QMenu::aboutToShow, this, [this] {
            // A menu that a mouse press opens shows with no item active, as menus do; from the
            // keyboard (Shift+F10, the Menu key, Space on a button) nothing else would tell a
            // screen reader where it is.
            if (QGuiApplication::mouseButtons() == Qt::NoButton)
                QTimer::singleShot(0, menu_, [menu = menu_] {
                    if (menu->isVisible() && !menu->activeAction())
                        for (QAction* a : menu->actions())
                            if (!a->isSeparator() && a->isVisible() && a->isEnabled()) {
                                menu->setActiveAction(a);
                                break;
                            }
                });
        });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The menu joins the application's children while it is shown and leaves them when it
        // is hidden: on AT-SPI the application's "children-changed" add and remove.
        if (watched == menu_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
            QAccessibleEvent news(menu_, event->type() == QEvent::Show
                                             ? QAccessible::ObjectCreated
                                             : QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&news);
        }
        return false;
    }

  private:
    QMenu* menu_;
};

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
        QAccessible::installFactory(ApplicationAccessible);
        return true;
    }();
    (void)installed;
}

void ShowAnnouncedText(QLabel* label, const QString& text) {
    label->setText(text);
    // Setting the name announces it; an empty one would leave the name to the label's text.
    label->setAccessibleName(text);
}

void ExposeMenu(QMenu* menu) {
    new MenuNews(menu);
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
