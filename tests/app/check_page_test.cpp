// The page "Проверка" and the status line in the real window offscreen: they follow Generate
// and Report, a finding selects its line, the table sorts with its min/max line last, and the
// exports are written only when asked for.

#include "app/check_page.h"
#include "app/form1.h"
#include "app/map_view_widget.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "check/texts.h"
#include "files/cp1251.h"
#include "window_support.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>

using krt::test::RecordingDialogs;
using krt::test::Slurp;
using krt::test::Spit;

namespace {

class CheckPageWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        krt::test::EnsureApp();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        // Three race clusters and an empty one, well inside a map of 200.
        Spit(folder + "!CL.txt", "40.00 40.00 1\r\n150.00 50.00 1\r\n60.00 150.00 1\r\n"
                                 "150.00 150.00 0\r\n");
    }
    std::unique_ptr<TForm1> started() {
        auto form = std::make_unique<TForm1>(folder, dialogs);
        form->Timer1->stop();
        form->resize(1000, 800);
        form->Timer1Timer();
        return form;
    }
    std::vector<QString> findingTexts(TForm1& f) {
        std::vector<QString> out;
        QAbstractItemModel* m = f.checkPage().LB_Check->model();
        for (int i = 0; i < m->rowCount(); ++i)
            out.push_back(m->index(i, 0).data().toString());
        return out;
    }
    static bool AnyStartsWith(const std::vector<QString>& texts, const QString& start) {
        for (const QString& t : texts)
            if (t.startsWith(start))
                return true;
        return false;
    }

    QTemporaryDir dir;
    QString folder;
    RecordingDialogs dialogs;
};

TEST_F(CheckPageWindow, TheTabAndTheStatusLineFollowGenerateAndReport) {
    auto f = started();
    krt::CheckPage& page = f->checkPage();
    // Before any Generate: the race clusters have no planets, and the race count is 0.
    EXPECT_EQ(f->LabelStatus->text(),
              "Расы: 0, кластеры: 4, планеты: 0, ошибки: 2, предупреждения: 0");
    EXPECT_TRUE(AnyStartsWith(findingTexts(*f), "ошибка: Список планет устарел"));
    // The table is made when the page is opened, and then after every command.
    EXPECT_EQ(page.TV_Balance->model()->rowCount(), 0);
    f->TN1->setCurrentWidget(&page);
    EXPECT_EQ(page.TV_Balance->model()->rowCount(), 4) << "three races and the min/max line";

    f->SpeedButton4Click();
    EXPECT_EQ(page.TV_Balance->model()->index(0, 4).data().toString(), "110.45")
        << "Race002 is Race001's nearest rival (Race003 is 111.80 away)";
    EXPECT_EQ(f->LabelStatus->text(), "Расы: 3, кластеры: 4, планеты: 42, ошибки: 0, "
                                      "предупреждения: 0 — Сформировано: 3 расы, 42 планеты");
    EXPECT_EQ(page.counts().errors, 0);

    // A race cluster clicked on after Generate: the planet list is stale before the report.
    f->clusters().add("100.00 100.00 1");
    f->refreshClusters();
    f->SpeedButton1Click();
    EXPECT_EQ(page.counts().errors, 2);
    EXPECT_TRUE(
        AnyStartsWith(findingTexts(*f), "ошибка: Кластер N=4 (Race004): у расы нет планет"));

    // The Report keeps its own sequence (the one box at the end) and the status says what the
    // check found.
    dialogs.boxes.clear();
    f->SpeedButton5Click();
    const QString report = folder + "norvik2.rep";
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Ok. -> " + report);
    EXPECT_TRUE(f->LabelStatus->text().endsWith(" — Отчёт записан: " + report +
                                                "; проверка нашла ошибки: 2"))
        << f->LabelStatus->text().toStdString();
    // Nothing of the check is written unasked.
    EXPECT_EQ(QDir(folder).entryList({"*.check.txt", "*.csv"}, QDir::Files), QStringList());

    // Another command's own result keeps the counts in front.
    f->showStatus("Карта слишком велика");
    EXPECT_EQ(f->LabelStatus->text(), "Расы: 3, кластеры: 5, планеты: 42, ошибки: 2, "
                                      "предупреждения: 0 — Карта слишком велика");
}

// A large map is checked in the background: the status line says so until the result comes,
// a result overtaken by a newer command is dropped, and the Report's error count follows once
// the check of the renumbered list is known.
TEST_F(CheckPageWindow, ALargeMapIsCheckedInTheBackgroundAndOnlyTheLatestResultCounts) {
    struct Threshold {
        Threshold() { krt::CheckPage::setBackgroundFrom(1); }
        ~Threshold() { krt::CheckPage::setBackgroundFrom(40000); }
    } everyMapIsLarge;
    auto f = started();
    krt::CheckPage& page = f->checkPage();
    auto settled = [&] {
        for (int i = 0; i < 500 && page.checking(); ++i)
            QTest::qWait(10);
        return !page.checking();
    };
    ASSERT_TRUE(settled());
    EXPECT_EQ(f->LabelStatus->text(),
              "Расы: 0, кластеры: 4, планеты: 0, ошибки: 2, предупреждения: 0");

    f->SpeedButton4Click();
    EXPECT_TRUE(page.checking());
    EXPECT_EQ(f->LabelStatus->text(), "Проверка карты… — Сформировано: 3 расы, 42 планеты");
    // The next command runs at once; the check of the lists before it no longer counts.
    f->clusters().add("100.00 100.00 1");
    f->refreshClusters();
    f->SpeedButton1Click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(page.counts().errors, 2) << "the added race cluster has no planets";
    EXPECT_TRUE(f->LabelStatus->text().startsWith("Расы: 3, кластеры: 5, планеты: 42, ошибки: 2"))
        << f->LabelStatus->text().toStdString();

    f->SpeedButton5Click();
    const QString report = folder + "norvik2.rep";
    EXPECT_TRUE(f->LabelStatus->text().endsWith(" — Отчёт записан: " + report))
        << "the error count is not known yet: " << f->LabelStatus->text().toStdString();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(f->LabelStatus->text().endsWith(" — Отчёт записан: " + report +
                                                "; проверка нашла ошибки: 2"))
        << f->LabelStatus->text().toStdString();
}

// A command that changes the lists stops the check in the background that its own refresh
// overtakes: the stopped check's result never shows, the command's refresh gives the counts.
TEST_F(CheckPageWindow, ACheckACommandOvertakesStopsAndTheCommandsRefreshCounts) {
    // Every check runs in the background, and the first is held on its worker until the
    // command has overtaken it, however fast the worker would be.
    std::promise<void> release;
    struct Threshold {
        explicit Threshold(std::shared_future<void> held) {
            krt::CheckPage::setBackgroundFrom(1);
            krt::CheckPage::setBeforeBackgroundCheck(
                [held] { held.wait_for(std::chrono::seconds(10)); });
        }
        ~Threshold() {
            krt::CheckPage::setBackgroundFrom(40000);
            krt::CheckPage::setBeforeBackgroundCheck({});
        }
    } everyMapIsLarge(release.get_future().share());
    auto f = started();
    krt::CheckPage& page = f->checkPage();
    ASSERT_TRUE(page.checking());
    page.overtaken();
    release.set_value();
    QTest::qWait(300);
    EXPECT_TRUE(page.checking()) << "a stopped check waits for the next refresh";
    EXPECT_TRUE(f->LabelStatus->text().startsWith("Проверка карты…"));
    f->SpeedButton1Click();
    for (int i = 0; i < 500 && page.checking(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(f->LabelStatus->text(),
              "Расы: 0, кластеры: 4, планеты: 0, ошибки: 2, предупреждения: 0");

    // A Report with nothing to report stops the check too, and checks the lists again.
    f->SpeedButton1Click();
    ASSERT_TRUE(page.checking());
    f->SpeedButton5Click();
    for (int i = 0; i < 500 && page.checking(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(f->LabelStatus->text(),
              "Расы: 0, кластеры: 4, планеты: 0, ошибки: 2, предупреждения: 0 — Отчёт не "
              "сформирован: список планет пуст или рас 0");
}

TEST_F(CheckPageWindow, AReportWithNothingToReportSaysSoOnTheStatusLine) {
    auto f = started();
    f->SpeedButton5Click();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(
        f->LabelStatus->text().endsWith(" — Отчёт не сформирован: список планет пуст или рас 0"));
}

TEST_F(CheckPageWindow, AFindingSelectsItsLineInItsList) {
    Spit(folder + "!CL.txt", "40.00 40.00 1\r\n60.00 40.00 0\r\n");
    auto f = started();
    krt::CheckPage& page = f->checkPage();
    auto rowOf = [&](const QString& part) {
        const std::vector<QString> texts = findingTexts(*f);
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i].contains(part))
                return static_cast<int>(i);
        return -1;
    };
    const int overlap = rowOf("перекрываются");
    ASSERT_GE(overlap, 0);
    emit page.LB_Check->activated(page.LB_Check->model()->index(overlap, 0));
    EXPECT_EQ(f->TN1->currentWidget(), f->LB_Cl->parentWidget());
    EXPECT_EQ(f->clusterIndex(), 0);

    // From the keyboard: Enter (either key) or Space on the finding, as the double click.
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Return, Qt::NoModifier},
                                                              {Qt::Key_Enter, Qt::KeypadModifier},
                                                              {Qt::Key_Space, Qt::NoModifier}};
    for (const auto& [key, modifiers] : keys) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        f->TN1->setCurrentWidget(&page);
        f->setClusterIndex(-1);
        page.LB_Check->setFocus();
        page.LB_Check->setCurrentIndex(page.LB_Check->model()->index(overlap, 0));
        QTest::keyClick(page.LB_Check, key, modifiers);
        EXPECT_EQ(f->TN1->currentWidget(), f->LB_Cl->parentWidget());
        EXPECT_EQ(f->clusterIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), f->LB_Cl);
    }

    f->SpeedButton4Click();
    f->planets().add(f->planets().get(2)); // a planet twice
    f->refreshPlanets();
    f->SpeedButton1Click();
    const int twice = rowOf("предупреждение: Имя");
    ASSERT_GE(twice, 0);
    page.showFindingLine(twice);
    EXPECT_EQ(f->TN1->currentWidget(), f->LB_Pl->parentWidget());
    EXPECT_EQ(f->planetIndex(), 2);
}

TEST_F(CheckPageWindow, TheTableSortsByValueWithItsMinMaxLineLast) {
    auto f = started();
    f->TN1->setCurrentWidget(&f->checkPage());
    f->SpeedButton4Click();
    QTableView* table = f->checkPage().TV_Balance;
    QAbstractItemModel* m = table->model();
    const int toRival = krt::FairnessModel::LeadColumns + krt::ColumnToRival;
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        table->sortByColumn(toRival, order);
        ASSERT_EQ(m->rowCount(), 4);
        EXPECT_EQ(m->index(3, 0).data().toString(), "мин/макс");
        const double first = m->index(0, toRival).data(krt::FairnessModel::SortRole).toDouble();
        const double last = m->index(2, toRival).data(krt::FairnessModel::SortRole).toDouble();
        EXPECT_TRUE(order == Qt::AscendingOrder ? first <= last : first >= last);
    }
    EXPECT_EQ(m->headerData(toRival, Qt::Horizontal).toString(), "До чужой HW, св.г. по прямой");
}

// The page shows a compact table (race, nearest rival, the race's own share, the min/max
// line); every column is one click away in a window of its own, which keeps its size for the
// run. A low cell is marked by "*" besides its shading, and a row selects its race's cluster.
TEST_F(CheckPageWindow, ACompactTableOnThePageAndTheWholeOneInAWindowOfItsOwn) {
    auto f = started();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    krt::CheckPage& page = f->checkPage();
    f->TN1->setCurrentWidget(&page);
    // A fourth race right beside the first: the two are nearer their rivals than the others.
    f->clusters().add("70.00 40.00 1");
    f->refreshClusters();
    f->SpeedButton4Click();
    QTableView* table = page.TV_Balance;
    QAbstractItemModel* m = table->model();
    using krt::FairnessModel;
    const int lead = FairnessModel::LeadColumns;
    std::vector<int> shown;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!table->isColumnHidden(c))
            shown.push_back(c);
    EXPECT_EQ(shown,
              (std::vector<int>{0, lead + krt::ColumnToRival, lead + krt::ColumnShareCount,
                                lead + krt::ColumnShareSize, lead + krt::ColumnShareResources}));
    EXPECT_EQ(m->headerData(lead + krt::ColumnShareCount, Qt::Horizontal).toString(),
              "Своя доля до 3R: планет");
    EXPECT_EQ(m->index(4, 0).data().toString(), "мин/макс");
    // The page's width holds the compact columns without a scroll bar.
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());

    // Every cell below the median by more than 20 % says so in its text as well.
    const krt::FairnessTable& t =
        static_cast<FairnessModel*>(static_cast<QSortFilterProxyModel*>(m)->sourceModel())->table();
    int marked = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = lead; c < m->columnCount(); ++c) {
            const QString text = m->index(r, c).data().toString();
            const bool low = t.rows[static_cast<std::size_t>(r)].low[c - lead];
            EXPECT_EQ(text.endsWith('*'), low) << r << "," << c << ": " << text.toStdString();
            EXPECT_EQ(m->index(r, c).data(Qt::BackgroundRole).isValid(), low);
            marked += low;
        }
    EXPECT_TRUE(m->index(0, lead + krt::ColumnToRival).data().toString().endsWith('*'));
    EXPECT_GT(marked, 0);

    // A click on a row selects that race's cluster and rings it; the page stays.
    const QRect second = table->visualRect(m->index(1, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_EQ(f->clusterIndex(), 1);
    EXPECT_TRUE(f->mapView().clusterSpot());
    EXPECT_EQ(f->TN1->currentWidget(), &page);
    const QRect summary = table->visualRect(m->index(4, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, summary.center());
    EXPECT_EQ(f->clusterIndex(), 1) << "the min/max line has no cluster";

    // The whole table: every column, in a resizable window that keeps its size for the run.
    EXPECT_EQ(page.fullTable(), nullptr);
    page.BtnBalanceFull->click();
    krt::FairnessWindow* whole = page.fullTable();
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->isVisible());
    EXPECT_TRUE(whole->isWindow());
    QTableView* all = whole->TV_BalanceFull;
    EXPECT_EQ(all->model()->columnCount(), lead + krt::FairnessColumnCount);
    for (int c = 0; c < all->model()->columnCount(); ++c)
        EXPECT_FALSE(all->isColumnHidden(c)) << c;
    EXPECT_EQ(all->model()->rowCount(), 5);
    EXPECT_NE(whole->minimumSize(), whole->maximumSize());
    whole->resize(700, 300);
    whole->close();
    page.BtnBalanceFull->click();
    EXPECT_EQ(page.fullTable(), whole);
    EXPECT_EQ(whole->size(), QSize(700, 300));
    // A row of it selects its cluster too, sorted or not.
    all->sortByColumn(0, Qt::DescendingOrder);
    emit all->clicked(all->model()->index(0, 3)); // Race004 first
    EXPECT_EQ(f->clusterIndex(), 4);

    // Open while another page is on show, the window's table still follows the commands.
    f->TN1->setCurrentIndex(0);
    f->SpeedButton1Click();
    EXPECT_EQ(all->model()->rowCount(), 5);
    whole->close();
    f->SpeedButton1Click();
    EXPECT_EQ(all->model()->rowCount(), 0) << "nobody sees it: not worked out";
}

// The table measures straight lines unless the page's choice asks for the way round the map's
// joined edges; the captions of both tables, their titles and the text file say which.
TEST_F(CheckPageWindow, TheTableMeasuresStraightUnlessAskedToGoRoundTheEdges) {
    auto f = started();
    krt::CheckPage& page = f->checkPage();
    f->TN1->setCurrentWidget(&page);
    f->SpeedButton4Click();
    QAbstractItemModel* m = page.TV_Balance->model();
    const int toRival = krt::FairnessModel::LeadColumns + krt::ColumnToRival;
    const QString straight = krt::FromCp1251(std::string(krt::texts::TableHeader));
    const QString wrap = krt::FromCp1251(std::string(krt::texts::TableHeaderWrap));
    EXPECT_FALSE(page.CB_BalanceWrap->isChecked()) << "straight, as before";
    EXPECT_EQ(page.LabelBalance->text(), straight);
    EXPECT_EQ(m->headerData(toRival, Qt::Horizontal).toString(), "До чужой HW, св.г. по прямой");
    EXPECT_EQ(m->index(0, toRival).data().toString(), "110.45");
    page.BtnBalanceFull->click();

    page.CB_BalanceWrap->click();
    EXPECT_EQ(page.tableDistance(), krt::MapDistance::WrapAround);
    EXPECT_EQ(page.LabelBalance->text(), wrap);
    EXPECT_EQ(page.fullTable()->LabelBalanceFull->text(), wrap);
    EXPECT_EQ(m->headerData(toRival, Qt::Horizontal).toString(), "До чужой HW, св.г. через край");
    // Race002 is 110 to the right and 10 down: 90 the way round.
    EXPECT_EQ(m->index(0, toRival).data().toString(), "90.55");
    EXPECT_EQ(page.fullTable()->TV_BalanceFull->model()->index(0, toRival).data().toString(),
              "90.55");
    page.BtnCheckText->click();
    const std::string text = Slurp(page.textFilePath());
    EXPECT_NE(text.find(krt::texts::TableHeaderWrap), std::string::npos);

    page.CB_BalanceWrap->click();
    EXPECT_EQ(page.LabelBalance->text(), straight);
    EXPECT_EQ(page.fullTable()->LabelBalanceFull->text(), straight);
    EXPECT_EQ(m->index(0, toRival).data().toString(), "110.45");
    QAccessibleInterface* choice = QAccessible::queryAccessibleInterface(page.CB_BalanceWrap);
    EXPECT_EQ(choice->text(QAccessible::Name), "Расстояния таблицы через край карты");
    page.fullTable()->close();
}

// A planet list as Generate made it repeats its numbers per cluster by design: no note says so.
TEST_F(CheckPageWindow, GeneratesOwnNumbersAreNoFinding) {
    auto f = started();
    f->SpeedButton4Click();
    EXPECT_EQ(findingTexts(*f), std::vector<QString>{"Замечаний нет"});
    f->planets().remove(1);
    f->refreshPlanets();
    f->SpeedButton1Click();
    EXPECT_TRUE(AnyStartsWith(findingTexts(*f), "замечание: Номера планет повторяются"));
}

TEST_F(CheckPageWindow, ExportsGoWhereTheUserSaysAndFailuresGetTheCreateBox) {
    auto f = started();
    f->SpeedButton4Click();
    krt::CheckPage& page = f->checkPage();

    // Cancelled: nothing written.
    dialogs.saveAnswer = {};
    page.BtnBalanceCsv->click();
    EXPECT_EQ(QDir(folder).entryList({"*.csv"}, QDir::Files), QStringList());

    dialogs.saveAnswer.path = folder + "balance.csv";
    page.BtnBalanceCsv->click();
    EXPECT_EQ(dialogs.boxes.back().kind, "save");
    EXPECT_EQ(dialogs.boxes.back().text, folder + "balance.csv") << "suggested in the folder";
    const std::string csv = Slurp(folder + "balance.csv");
    EXPECT_EQ(csv.rfind("Раса,Кластер,X,Y,\"До чужой HW, св.г. по прямой\",", 0), 0u)
        << "UTF-8 with a header row";
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5) << "header, 3 races, min/max";

    dialogs.saveAnswer.path = folder + "check.csv";
    page.BtnCheckCsv->click();
    EXPECT_EQ(Slurp(folder + "check.csv").rfind("Вид,Текст,Строки\r\n", 0), 0u);

    dialogs.saveAnswer.path = folder + "no/such/folder/x.csv";
    page.BtnCheckCsv->click();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], "Cannot create file " + dialogs.saveAnswer.path + ".");

    page.BtnCheckText->click();
    const QString text = folder + "norvik2.check.txt";
    EXPECT_EQ(page.textFilePath(), text);
    const std::string bytes = Slurp(text);
    // Windows-1251, CR LF: "Проверка карты" first, "Замечаний нет" on a clean map.
    EXPECT_EQ(bytes.substr(0, 16), "\xCF\xF0\xEE\xE2\xE5\xF0\xEA\xE0 \xEA\xE0\xF0\xF2\xFB\r\n");
    EXPECT_TRUE(f->LabelStatus->text().endsWith(" — Проверка записана: " + text));
}

} // namespace
