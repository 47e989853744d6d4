// Writes the picture of the dialog "Расставить расы" (layout_dialog.png) into the folder given as
// the only argument: the real window offscreen at 1400 x 900 with two race clusters already
// placed, the dialog open beside the map asking for ten more races and two empty clusters, and
// the proposed clusters ringed over the map. An offscreen window has no frame, so the dialog is
// drawn with a plain title bar of its own over the window's picture.
//   QT_QPA_PLATFORM=offscreen build/test/tests/app/layout_screenshot docs

#include "app/form1.h"
#include "app/layout_dialog.h"
#include "app/spin_edit.h"
#include "window_support.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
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
    list.write("50.00 50.00 1\r\n150.00 150.00 1\r\n");
    list.close();

    krt::test::RecordingDialogs dialogs;
    TForm1 form(dir.path() + QLatin1Char('/'), dialogs);
    form.Timer1->stop();
    form.resize(1400, 900);
    form.show();
    form.Timer1Timer();
    form.SE_SizeM->writeValue(200);
    form.SE_PixYe->writeValue(4); // 800 pixels: the view fits them
    form.SE_SizeC->writeValue(20);
    form.SE_SizeGrid->writeValue(100);
    form.SpeedButton1Click();

    QImage shot;
    QPoint at;
    dialogs.onModal = [&](QDialog& shown) {
        auto& dialog = static_cast<krt::LayoutDialog&>(shown);
        krt::LayoutOptions options;
        options.races = 10;
        options.empties = 2;
        options.seed = 7;
        dialog.setOptions(options);
        dialog.finishPreview();
        dialog.show();
        QApplication::processEvents();
        QImage window = form.grab().toImage();
        const QImage box = dialog.grab().toImage();
        at = dialog.geometry().topLeft() - form.geometry().topLeft();
        const int bar = 22;
        QPainter p(&window);
        const QRect frame(at.x() - 1, at.y() - bar - 1, box.width() + 1, box.height() + bar + 1);
        p.fillRect(frame, QColor(60, 64, 72));
        p.setPen(QColor(255, 255, 255));
        p.drawText(frame.adjusted(8, 0, 0, -box.height() - 1), Qt::AlignLeft | Qt::AlignVCenter,
                   dialog.windowTitle());
        p.drawImage(at, box);
        p.end();
        shot = window;
        dialog.reject();
    };
    form.BtnLayoutClick();

    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/layout_dialog.png");
    if (shot.isNull() || !shot.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
