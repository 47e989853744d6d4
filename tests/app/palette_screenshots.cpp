// Writes the pictures of the window in the light and in a dark palette (palette_light.png and
// palette_dark.png) into the folder given as the only argument: the real window offscreen, with
// a few race clusters and an empty one, generated.
//   QT_QPA_PLATFORM=offscreen build/test/tests/app/palette_screenshots docs

#include "app/form1.h"
#include "window_support.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Roles not set here keep the application's default colours, so it is called after QApplication
// exists.
QPalette Dark() {
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), accent(42, 130, 218);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Light, QColor(80, 80, 80));
    p.setColor(QPalette::Midlight, QColor(66, 66, 66));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, Qt::black);
    // The two-argument setColor above fills every colour group, the disabled one too. These greys
    // must therefore come after it, or the white would overwrite them.
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, QColor(127, 127, 127));
    return p;
}

// Builds a fresh window in its own temporary folder, fills it and saves its picture as
// folder/name. A null palette leaves the application's colours in place. It returns false when the
// list file cannot be opened or the picture cannot be written. The form is declared last, so it is
// destroyed before the dialogs and the folder it uses.
bool Shoot(const QString& folder, const QString& name, const QPalette* palette) {
    QTemporaryDir dir;
    QFile list(dir.path() + QStringLiteral("/!CL.txt"));
    if (!list.open(QIODevice::WriteOnly))
        return false;
    // Three lines end in 1 for race clusters and one in 0 for the empty cluster. The file has to
    // be there before the window starts up.
    list.write("40.00 40.00 1\r\n150.00 60.00 1\r\n90.00 150.00 1\r\n160.00 160.00 0\r\n");
    list.close();

    krt::test::RecordingDialogs dialogs; // Generate asks first; the answer is OK
    TForm1 form(dir.path() + QLatin1Char('/'), dialogs);
    // Stopped so that the start-up handler runs once, at the direct call below, and not again from
    // the event loop.
    form.Timer1->stop();
    if (palette)
        form.setPalette(*palette);
    form.resize(900, 640);
    form.show();
    form.Timer1Timer();
    form.SpeedButton4Click();
    // Lets the pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    const QString path = folder + QLatin1Char('/') + name;
    if (!form.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

// Exits with 2 for a wrong argument count, 1 when a picture fails and 0 when both are written. A
// failed light picture means the dark one is not tried.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QPalette dark = Dark();
    return Shoot(folder, QStringLiteral("palette_light.png"), nullptr) &&
                   Shoot(folder, QStringLiteral("palette_dark.png"), &dark)
               ? 0
               : 1;
}
