// The main window from the keyboard and through a screen reader's eyes: the keys and their list,
// the list keys, the Tab order and the accessible tree.

#include "app/form1.h"
#include "app/key_list.h"
#include "app/map_image.h"
#include "app/map_view_widget.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "app/undo_history.h"
#include "window_support.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

// Readable QString failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using krt::LineList;
using krt::test::RecordingDialogs;

namespace {

class Keys : public ::testing::Test {
  protected:
    void SetUp() override {
        krt::test::EnsureApp();
        ASSERT_TRUE(dir.isValid());
        form = std::make_unique<TForm1>(dir.path() + QLatin1Char('/'), dialogs);
        form->Timer1->stop();
        form->Timer1Timer();
    }
    void TearDown() override {
        for (QMenu* m : {form->PopupMenu1, form->PopupMenu3})
            m->hide();
    }
    void showActive() {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    /// The name a test uses for the focus widget: its object name, or its owner's for the parts
    /// of a control (the notebook's tab bar).
    static QString NameOf(QWidget* w) {
        if (!w)
            return QStringLiteral("(none)");
        if (qobject_cast<QTabBar*>(w))
            return w->parentWidget()->objectName();
        if (qobject_cast<QRadioButton*>(w))
            return w->parentWidget()->objectName();
        return w->objectName();
    }

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

TEST_F(Keys, EveryListedKeyIsBoundAndEveryBoundKeyListed) {
    std::set<QString> listed;
    for (const krt::KeyListRow& row : krt::kKeyList) {
        const QList<QKeySequence> keys =
            QKeySequence::listFromString(QString::fromUtf8(row.keys), QKeySequence::PortableText);
        ASSERT_FALSE(keys.isEmpty()) << row.keys;
        for (const QKeySequence& k : keys) {
            ASSERT_FALSE(k.isEmpty()) << row.keys;
            ASSERT_NE(k[0].key(), Qt::Key_unknown) << row.keys;
            listed.insert(k.toString(QKeySequence::PortableText));
        }
    }
    std::set<QString> bound;
    for (QShortcut* s : form->findChildren<QShortcut*>())
        for (const QKeySequence& k : s->keys())
            bound.insert(k.toString(QKeySequence::PortableText));
    for (QAction* a : form->findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts())
            bound.insert(k.toString(QKeySequence::PortableText));
    auto text = [](const std::set<QString>& keys) {
        return QStringList(keys.begin(), keys.end()).join(QStringLiteral(", ")).toStdString();
    };
    EXPECT_EQ(listed, bound) << "listed: " << text(listed) << "\nbound: " << text(bound);
}

TEST_F(Keys, CommandKeysPressTheirButtons) {
    dialogs.answer = false; // New map and Generate stop at their question
    showActive();
    const std::pair<QKeySequence, QToolButton*> cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), form->SpeedButton2},
        {QKeySequence(Qt::Key_F5), form->SpeedButton1},
        {QKeySequence(Qt::CTRL | Qt::Key_G), form->SpeedButton4},
        {QKeySequence(Qt::CTRL | Qt::Key_S), form->SpeedButton3},
        {QKeySequence(Qt::CTRL | Qt::Key_R), form->SpeedButton5},
        {QKeySequence(Qt::Key_F1), form->SpeedButton6},
    };
    // From the map's scroll box, a spin edit and a list alike: the keys belong to the window.
    for (QWidget* focus :
         {static_cast<QWidget*>(form->ScrollBox1), static_cast<QWidget*>(form->SE_SizeC),
          static_cast<QWidget*>(form->Edit1)}) {
        for (const auto& [keys, button] : cases) {
            focus->setFocus();
            QSignalSpy clicked(button, &QToolButton::clicked);
            QTest::keySequence(QApplication::focusWidget(), keys);
            EXPECT_EQ(clicked.count(), 1)
                << keys.toString().toStdString() << " in " << focus->objectName().toStdString();
        }
    }
    // Each command ran its own handler: the questions of New map and Generate, in that order.
    ASSERT_GE(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].text, "Новая карта. Вы уверены ?");
    EXPECT_TRUE(dialogs.boxes[1].text.startsWith("Заново формировать планеты Кластеров."));
}

TEST_F(Keys, DelInAListDeletesItsSelectedLineThroughTheMenuItem) {
    form->clusters() = LineList{"20.00 20.00 1", "60.00 60.00 0", "100.00 100.00 1"};
    form->refreshClusters();
    form->planets() = LineList{"1 2.00 3.00 Alpha", "1 5.00 6.00 Beta"};
    form->refreshPlanets();
    showActive();
    struct Case {
        int page;
        QListView* list;
        QAction* item;
        LineList& lines;
        LineList after;
    };
    Case cases[] = {
        {2, form->LB_Cl, form->N3, form->clusters(), LineList{"20.00 20.00 1", "100.00 100.00 1"}},
        {1, form->LB_Pl, form->N5, form->planets(), LineList{"1 2.00 3.00 Alpha"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.list->objectName().toStdString());
        form->TN1->setCurrentIndex(c.page);
        c.list->setFocus();
        QSignalSpy triggered(c.item, &QAction::triggered);
        // No line selected: nothing to delete.
        c.list->selectionModel()->clear();
        const LineList before = c.lines;
        QTest::keyClick(c.list, Qt::Key_Delete);
        EXPECT_EQ(c.lines, before);
        c.list->selectionModel()->setCurrentIndex(c.list->model()->index(1, 0),
                                                  QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(c.list, Qt::Key_Delete);
        EXPECT_EQ(c.lines, c.after);
        EXPECT_EQ(triggered.count(), 2);
    }
    // Del anywhere else deletes no line.
    form->Edit1->setFocus();
    form->setClusterIndex(0);
    QTest::keyClick(form->Edit1, Qt::Key_Delete);
    EXPECT_EQ(form->clusters().count(), 2);
}

TEST_F(Keys, MenuKeysOpenTheListMenuAtTheSelectedLine) {
    form->clusters() = LineList{"20.00 20.00 1", "60.00 60.00 0", "100.00 100.00 1"};
    form->refreshClusters();
    form->planets() = LineList{"1 2.00 3.00 Alpha", "1 5.00 6.00 Beta"};
    form->refreshPlanets();
    showActive();
    const std::pair<QListView*, QMenu*> lists[] = {{form->LB_Cl, form->PopupMenu1},
                                                   {form->LB_Pl, form->PopupMenu3}};
    for (auto [list, menu] : lists) {
        form->TN1->setCurrentWidget(list->parentWidget());
        for (int how = 0; how < 3; ++how) {
            SCOPED_TRACE(list->objectName().toStdString() + " " + std::to_string(how));
            list->setFocus();
            list->selectionModel()->setCurrentIndex(list->model()->index(1, 0),
                                                    QItemSelectionModel::ClearAndSelect);
            if (how == 0) {
                QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
            } else if (how == 1) {
                QTest::keyClick(list, Qt::Key_Menu);
            } else {
                // The desktop's own keyboard request for a menu, as X11 sends for the Menu key.
                QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                          list->mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(list, &request);
            }
            ASSERT_TRUE(menu->isVisible());
            const QPoint line = list->viewport()->mapToGlobal(
                list->visualRect(list->model()->index(1, 0)).bottomLeft());
            EXPECT_EQ(menu->pos(), line);
            menu->hide();
        }
    }
}

TEST_F(Keys, TabGoesThroughTheWindowLeftToRightAndTopToBottom) {
    showActive();
    auto tabRound = [&] {
        form->ScrollBox1->setFocus();
        QStringList visited{NameOf(QApplication::focusWidget())};
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QString name = NameOf(QApplication::focusWidget());
            if (name == visited.first())
                break;
            visited << name;
        }
        return visited;
    };
    const QStringList head{"ScrollBox1", "Edit1",    "SE_SizeM",  "SE_Races", "SE_SizeC",
                           "SE_HW",      "SE_DW",    "SE_Normal", "SE_Super", "SE_Big",
                           "SE_Rich",    "SE_Trash", "TN1"};
    // The bottom bar comes last: the view button beside the zoom readout, then the games button.
    const QStringList tail{"ViewButton", "GamesButton"};
    // The page "Делать"; a radio group is one stop (the arrow keys move within it).
    QStringList doPage = head;
    doPage << "SE_PixYe"
           << "SE_SizeGrid"
           << "RG2"
           << "RG1"
           << "BtnLayout"
           << "CB_What";
    doPage << tail;
    const QStringList visited = tabRound();
    EXPECT_EQ(visited, doPage) << visited.join(", ").toStdString();
    EXPECT_FALSE(visited.contains("ListBox2"));
    EXPECT_FALSE(visited.contains("Memo1"));
    // A click still gives the working areas the focus.
    QTest::mouseClick(form->Memo1->viewport(), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), form->Memo1);

    for (auto [page, list] : {std::pair{1, "LB_Pl"}, std::pair{2, "LB_Cl"}}) {
        form->TN1->setCurrentIndex(page);
        QStringList expected = head;
        expected << list << tail;
        const QStringList round = tabRound();
        EXPECT_EQ(round, expected) << round.join(", ").toStdString();
    }
}

/// Walks the accessible tree below `iface`, calling `visit` with each interface and the name of
/// the group it lies in (its nearest ancestor of the role Grouping; empty for none).
template <typename Visit>
void Walk(QAccessibleInterface* iface, const QString& group, Visit&& visit) {
    visit(iface, group);
    const QString below =
        iface->role() == QAccessible::Grouping ? iface->text(QAccessible::Name) : group;
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* child = iface->child(i))
            Walk(child, below, visit);
}

TEST_F(Keys, EveryFocusableControlHasANameOfItsOwn) {
    showActive();
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(form.get());
    ASSERT_NE(root, nullptr);
    // A name is unique among the controls of its role in its group: the two radio groups both
    // have an item "Ничего", each announced with its group's caption; the list "Планеты" and the
    // notebook's tab "Планеты" differ in their roles.
    std::map<QString, QString> seen; // group / role / name -> object name
    int focusable = 0;
    Walk(root, {}, [&](QAccessibleInterface* iface, const QString& group) {
        auto* w = qobject_cast<QWidget*>(iface->object());
        // The drop-down list's pop-up is a window of its own, outside the window's tree.
        if (!w || w->window() != form.get() || !iface->state().focusable ||
            w->focusPolicy() == Qt::NoFocus || w->focusProxy())
            return;
        ++focusable;
        const QString name = iface->text(QAccessible::Name);
        EXPECT_FALSE(name.trimmed().isEmpty())
            << w->objectName().toStdString() << " " << w->metaObject()->className();
        const QString key =
            QStringList{group, QString::number(iface->role()), name}.join(QStringLiteral(" / "));
        const auto [at, fresh] = seen.emplace(key, w->objectName());
        EXPECT_TRUE(fresh) << key.toStdString() << ": " << w->objectName().toStdString() << " and "
                           << at->second.toStdString();
    });
    EXPECT_GT(focusable, 20); // the walk reached the controls, hidden pages included

    struct Expected {
        QWidget* widget;
        const char* name;
        const char* description;
        QAccessible::Role role;
    };
    const Expected expected[] = {
        {form->LB_Cl, "Кластеры", "Правая кнопка - меню", QAccessible::List},
        {form->LB_Pl, "Планеты", "Правая кнопка - меню", QAccessible::List},
        {form->Image1, "Карта",
         "Установите режим \"Кластеры(расы)\" и укажите мышкой, куда разместить кластеры",
         QAccessible::Graphic},
        {form->Edit1, "Имя партии", "Имя партии", QAccessible::EditableText},
        {form->SE_Races, "Расы", "Кол-во рас. Вычисляется по кол-ву \"Кластеры(расы)\"",
         QAccessible::SpinBox},
        {form->SE_HW, "HW", "Кол-во HW в кластере", QAccessible::SpinBox},
        {form->SE_PixYe, "Кол-во пикс на 1 св.год", "", QAccessible::SpinBox},
        {form->SE_SizeGrid, "Размер сетки (пикс)", "", QAccessible::SpinBox},
        {form->RG1, "Делать", "Что будет \"делаться\", если ткнуть мышкой в карту",
         QAccessible::Grouping},
        {form->SpeedButton2, "Новая карта", "Клавиши: Ctrl+N", QAccessible::Button},
        {form->SpeedButton4, "Формировать планеты кластеров", "Клавиши: Ctrl+G",
         QAccessible::Button},
        {form->SpeedButton5, "Сформировать отчет V+", "Клавиши: Ctrl+R", QAccessible::Button},
        {form->SpeedButton6, "О программе", "Клавиши: F1", QAccessible::Button},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.widget->objectName().toStdString());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(e.widget);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(e.name));
        EXPECT_EQ(iface->text(QAccessible::Description), QString::fromUtf8(e.description));
        EXPECT_EQ(iface->role(), e.role);
    }
    // On Linux Qt announces a drop-down list by its current item, and its label through a
    // "labelled by" relation: the caption of its group.
    QAccessibleInterface* kinds = QAccessible::queryAccessibleInterface(form->CB_What);
    EXPECT_EQ(kinds->role(), QAccessible::ComboBox);
    EXPECT_EQ(kinds->text(QAccessible::Description), "Это - если режим : Отдельные Планеты");
    QStringList labels;
    for (const auto& [other, relation] : kinds->relations(QAccessible::Label))
        labels << other->text(QAccessible::Name);
    EXPECT_TRUE(labels.contains("Тип планет")) << labels.join(", ").toStdString();

    // The hints themselves stay as they are.
    EXPECT_EQ(form->LB_Cl->toolTip(), "Правая кнопка - меню");
}

TEST_F(Keys, TabAndShiftTabReachEveryControlOfEveryPageAndLeaveEachOne) {
    // Races, planets, findings and a fairness table with rows, so that every control has
    // something to hold on to.
    form->clusters() = LineList{"40.00 40.00 1", "150.00 50.00 1", "60.00 150.00 1"};
    form->refreshClusters();
    form->SpeedButton4Click();
    form->resize(1000, 800);
    showActive();
    for (int page = 0; page < form->TN1->count(); ++page) {
        form->TN1->setCurrentIndex(page);
        SCOPED_TRACE(form->TN1->tabText(page).toStdString());
        // Every visible, enabled control that Tab may give the focus to (a radio group counts
        // once: Tab stops at one of its buttons).
        std::set<QString> expected;
        for (QWidget* w : form->findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(form.get()) &&
                w->isEnabled() && !w->focusProxy() && w->window() == form.get())
                expected.insert(NameOf(w));
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
            form->ScrollBox1->setFocus();
            QWidget* start = QApplication::focusWidget();
            std::set<QString> visited{NameOf(start)};
            bool round = false;
            for (int i = 0; i < 100 && !round; ++i) {
                QWidget* before = QApplication::focusWidget();
                QTest::keyClick(before, key);
                QWidget* now = QApplication::focusWidget();
                // Every control lets the focus go: none keeps it for its own parts.
                ASSERT_NE(now, before) << NameOf(before).toStdString() << " keeps the focus";
                round = now == start;
                visited.insert(NameOf(now));
            }
            EXPECT_TRUE(round) << "the focus never came back to the map";
            auto text = [](const std::set<QString>& names) {
                return QStringList(names.begin(), names.end()).join(", ").toStdString();
            };
            EXPECT_EQ(visited, expected)
                << "visited: " << text(visited) << "\nstops: " << text(expected);
        }
    }
}

TEST_F(Keys, TheBottomBarIsReadByItsTextAndEachChangeIsANewName) {
    auto name = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    auto description = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
    };
    QLabel* status = form->LabelStatus;
    QLabel* zoom = form->mapView().zoomLabel;
    QLabel* journal = form->history().journalLabel();
    EXPECT_EQ(description(status), "Состояние");
    EXPECT_EQ(description(zoom), "Масштаб вида");

    form->clusters() = LineList{"40.00 40.00 1", "150.00 50.00 1", "60.00 150.00 1"};
    form->refreshClusters();
    form->SpeedButton4Click();
    EXPECT_TRUE(name(status).endsWith(" — Сформировано: 3 расы, 42 планеты"))
        << name(status).toStdString();
    EXPECT_EQ(name(status), status->text());

    dialogs.saveAnswer.path = dir.path() + "/map.png";
    form->mapView().savePicture();
    EXPECT_TRUE(name(status).endsWith(" — Картинка сохранена: " + dialogs.saveAnswer.path))
        << name(status).toStdString();

    const QString before = name(zoom);
    form->mapView().zoomIn();
    EXPECT_NE(name(zoom), before);
    EXPECT_EQ(name(zoom), zoom->text());
    EXPECT_TRUE(name(zoom).endsWith(" %")) << name(zoom).toStdString();

    EXPECT_EQ(name(journal), "Журнал: нет");
    EXPECT_TRUE(description(journal).contains("Ctrl+J")) << description(journal).toStdString();
    form->history().startJournal();
    EXPECT_EQ(name(journal), "Журнал: со следующего запуска");
    EXPECT_EQ(description(journal), dir.path() + "/wKRT.journal");
}

/// The pop-up menus that the application's accessible interface lists among its children, by
/// object name.
QStringList MenusUnderTheApplication() {
    QStringList menus;
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; i < app->childCount(); ++i)
        if (QAccessibleInterface* child = app->child(i);
            child && child->role() == QAccessible::PopupMenu)
            menus << child->object()->objectName();
    return menus;
}

TEST_F(Keys, AnOpenMenuIsAChildOfTheApplicationWithItsFirstItemActiveFromTheKeyboard) {
    form->clusters() = LineList{"20.00 20.00 1", "60.00 60.00 0"};
    form->refreshClusters();
    showActive();
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    EXPECT_TRUE(MenusUnderTheApplication().isEmpty());

    form->TN1->setCurrentWidget(form->LB_Cl->parentWidget());
    form->LB_Cl->setFocus();
    form->setClusterIndex(1);
    QTest::keyClick(form->LB_Cl, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(form->PopupMenu1->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->PopupMenu1->activeAction() == form->N1; }));
    EXPECT_EQ(MenusUnderTheApplication(), QStringList{"PopupMenu1"});
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(form->PopupMenu1);
    EXPECT_EQ(menu->parent(), app);
    EXPECT_EQ(app->indexOfChild(menu), app->childCount() - 1);
    QStringList items;
    for (int i = 0; i < menu->childCount(); ++i)
        if (menu->child(i)->role() == QAccessible::MenuItem)
            items << menu->child(i)->text(QAccessible::Name);
    EXPECT_EQ(items, (QStringList{"Сохранить на диск", "Поменять статус", "Удалить кластер"}));
    form->PopupMenu1->hide();
    EXPECT_TRUE(MenusUnderTheApplication().isEmpty());

    // The view menu from its button, by Space: it runs its own loop until it closes.
    QToolButton* view = form->mapView().viewButton;
    QMenu* viewMenu = form->mapView().viewMenu;
    bool active = false;
    QStringList whileOpen;
    QTimer::singleShot(0, viewMenu, [&] {
        active = QTest::qWaitFor([&] { return viewMenu->activeAction() != nullptr; });
        whileOpen = MenusUnderTheApplication();
        EXPECT_EQ(viewMenu->activeAction(), form->mapView().zoomInAction);
        viewMenu->hide();
    });
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(active);
    EXPECT_EQ(whileOpen, QStringList{"ViewMenu"});
    EXPECT_TRUE(MenusUnderTheApplication().isEmpty());
}

TEST_F(Keys, WhatOnlyAMenuDidHasItsKeyToo) {
    form->clusters() = LineList{"20.00 20.00 1", "60.00 60.00 0"};
    form->refreshClusters();
    showActive();
    // Ctrl+T: the kind marks on and off, from wherever the focus is.
    form->Edit1->setFocus();
    QTest::keyClick(form->Edit1, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(form->mapView().marksAction->isChecked());
    QTest::keyClick(form->Edit1, Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(form->mapView().marksAction->isChecked());

    // Ctrl+J: asks whether to keep a journal; "no" writes nothing.
    dialogs.answer = false;
    QTest::keyClick(form->Edit1, Qt::Key_J, Qt::ControlModifier);
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_TRUE(dialogs.boxes.back().text.startsWith("Вести журнал игры в файле wKRT.journal?"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/wKRT.journal"));

    // F2 in the cluster list: the selected cluster's status, as "Поменять статус" does.
    form->TN1->setCurrentWidget(form->LB_Cl->parentWidget());
    form->LB_Cl->setFocus();
    form->setClusterIndex(1);
    QTest::keyClick(form->LB_Cl, Qt::Key_F2);
    EXPECT_EQ(form->clusters(), (LineList{"20.00 20.00 1", "60.00 60.00 1"}));
    // Elsewhere F2 is no such key.
    form->Edit1->setFocus();
    QTest::keyClick(form->Edit1, Qt::Key_F2);
    EXPECT_EQ(form->clusters(), (LineList{"20.00 20.00 1", "60.00 60.00 1"}));
}

} // namespace
