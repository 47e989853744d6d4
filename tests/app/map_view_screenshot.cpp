// Writes the README's picture of the window (screenshot.png) into the folder given as the only
// argument: the real window offscreen with a generated map fitted into the view, the planet
// kinds in colour with their legend, and one cluster selected.
//   QT_QPA_PLATFORM=offscreen build/test/tests/app/map_view_screenshot docs

#include "app/form1.h"
#include "app/map_view_widget.h"
#include "app/spin_edit.h"
#include "window_support.h"

#include <QAction>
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
    QTemporaryDir dir;
    QFile list(dir.path() + QStringLiteral("/!CL.txt"));
    if (!list.open(QIODevice::WriteOnly))
        return 1;
    list.write("60.00 60.00 1\r\n230.00 80.00 1\r\n140.00 150.00 1\r\n60.00 240.00 1\r\n"
               "240.00 235.00 1\r\n150.00 40.00 0\r\n250.00 160.00 0\r\n");
    list.close();

    krt::test::RecordingDialogs dialogs; // Generate asks first; the answer is OK
    TForm1 form(dir.path() + QLatin1Char('/'), dialogs);
    form.Timer1->stop();
    form.resize(1100, 760);
    form.show();
    form.Timer1Timer();
    form.SE_SizeM->writeValue(300);
    form.SE_PixYe->writeValue(4); // 1200 pixels: the view fits it
    form.SE_SizeC->writeValue(30);
    form.SE_SizeGrid->writeValue(100);
    form.SpeedButton4Click();
    form.mapView().marksAction->setChecked(true);
    form.TN1->setCurrentIndex(2);
    form.setClusterIndex(2);
    QApplication::processEvents();
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/screenshot.png");
    if (!form.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
