#include "app/keyboard.h"

#include "app/form1.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"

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

void AttachKeys(QListView* view, QMenu* menu, QAction* deleteItem) {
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

void AttachListKeys(TForm1& f) {
    AttachKeys(f.LB_Cl, f.PopupMenu1, f.N3);
    AttachKeys(f.LB_Pl, f.PopupMenu3, f.N5);
}

void SetTabOrder(TForm1& f) {
    f.ListBox2->setFocusPolicy(Qt::ClickFocus);
    f.Memo1->setFocusPolicy(Qt::ClickFocus);
    // The notebook's stop is its tab bar, in the order below. The notebook itself hands the focus
    // on to the tab bar; Tab would stop there a second time, at the notebook's own place in the
    // chain, which is after the pages' controls.
    f.TN1->setFocusProxy(nullptr);
    f.TN1->setFocusPolicy(Qt::NoFocus);
    // When the tabs do not fit the column, the tab bar shows scroll arrows; the arrow keys on
    // the tab bar reach every page, so the arrows are no Tab stops of their own.
    for (QToolButton* arrow : f.TN1->tabBar()->findChildren<QToolButton*>())
        arrow->setFocusPolicy(Qt::NoFocus);

    QList<QWidget*> order{f.ScrollBox1, f.Edit1,    f.SE_SizeM,      f.SE_Races, f.SE_SizeC,
                          f.SE_HW,      f.SE_DW,    f.SE_Normal,     f.SE_Super, f.SE_Big,
                          f.SE_Rich,    f.SE_Trash, f.TN1->tabBar(), f.SE_PixYe, f.SE_SizeGrid};
    for (RadioGroup* group : {f.RG2, f.RG1})
        for (int i = 0; i < group->count(); ++i)
            order << group->button(i);
    order << f.CB_What << f.LB_Pl << f.LB_Cl;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace krt
