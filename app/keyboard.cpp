#include "app/keyboard.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

namespace krt {

namespace {

// Opens the list's menu at the selected line when the desktop asks for a menu from the
// keyboard (on X11 the Menu key sends such a request besides the key itself); a request from
// the mouse goes on to the list's own handling.
class KeyboardMenuFilter : public QObject {
  public:
    KeyboardMenuFilter(QListView* view, QMenu* menu) : QObject(view), view_(view), menu_(menu) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ && event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            PopupAtSelectedLine(view_, menu_);
            return true;
        }
        return false;
    }

  private:
    QListView* view_;
    QMenu* menu_;
};

} // namespace

void PopupAtSelectedLine(QAbstractItemView* view, QMenu* menu) {
    if (menu->isEmpty())
        return;
    QModelIndex line;
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        line = selected.first();
    else
        line = view->currentIndex();
    QPoint at;
    if (line.isValid()) {
        view->scrollTo(line);
        at = view->visualRect(line).bottomLeft();
    }
    QWidget* viewport = view->viewport();
    at.setX(std::clamp(at.x(), 0, std::max(0, viewport->width() - 1)));
    at.setY(std::clamp(at.y(), 0, std::max(0, viewport->height() - 1)));
    menu->popup(viewport->mapToGlobal(at));
}

void AttachListKeys(QListView* view, QMenu* menu, QAction* deleteItem) {
    auto bind = [view](const QKeySequence& keys, const char* name) {
        auto* s = new QShortcut(keys, view);
        s->setContext(Qt::WidgetShortcut);
        s->setObjectName(view->objectName() + QLatin1String(name));
        return s;
    };
    QObject::connect(bind(QKeySequence(Qt::Key_Delete), "DeleteShortcut"), &QShortcut::activated,
                     deleteItem, &QAction::trigger);
    for (const QKeySequence& keys :
         {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)})
        QObject::connect(bind(keys, "MenuShortcut"), &QShortcut::activated, view,
                         [view, menu] { PopupAtSelectedLine(view, menu); });
    view->installEventFilter(new KeyboardMenuFilter(view, menu));
}

void MakeTabBarTheStop(QTabWidget* notebook) {
    // The notebook itself hands the focus on to the tab bar; Tab would stop there a second time,
    // at the notebook's own place in the chain, which is after the pages' controls.
    notebook->setFocusProxy(nullptr);
    notebook->setFocusPolicy(Qt::NoFocus);
    // When the tabs do not fit the column, the tab bar shows scroll arrows; the arrow keys on
    // the tab bar reach every page, so the arrows are no Tab stops of their own.
    for (QToolButton* arrow : notebook->tabBar()->findChildren<QToolButton*>())
        arrow->setFocusPolicy(Qt::NoFocus);
}

void ChainTabOrder(const QList<QWidget*>& order) {
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace krt
