// Writes the picture of the page "Проверка" (check_tab.png) into the folder given as the only
// argument: the real window offscreen at 1600 x 1000 with its layout fitted as at start, with a
// few race clusters (two of them overlapping, one over the map's edge) and an empty one,
// generated, and the first race's row clicked (its cluster ringed on the map).
//   QT_QPA_PLATFORM=offscreen build/test/tests/app/check_screenshot docs

#include "app/check_page.h"
#include "app/form1.h"
#include "window_support.h"

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);

    QTemporaryDir dir;
    QFile list(dir.path() + QStringLiteral("/!CL.txt"));
    if (!list.open(QIODevice::WriteOnly))
        return 1;
    list.write("40.00 40.00 1\r\n150.00 60.00 1\r\n90.00 150.00 1\r\n110.00 170.00 1\r\n"
               "190.00 120.00 1\r\n160.00 160.00 0\r\n");
    list.close();

    krt::test::RecordingDialogs dialogs; // Generate asks first; the answer is OK
    TForm1 form(dir.path() + QLatin1Char('/'), dialogs);
    form.Timer1->stop();
    form.resize(1600, 1000);
    form.show();
    form.Timer1Timer();
    form.SpeedButton4Click();
    form.TN1->setCurrentWidget(&form.checkPage());
    form.checkPage().selectRaceCluster(0);
    QApplication::processEvents();

    const QString path = folder + QStringLiteral("/check_tab.png");
    if (!form.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
