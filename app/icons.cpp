#include "app/icons.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

// Q_INIT_RESOURCE must stand outside any namespace. The resources live in a static library,
// where the linker would otherwise drop their initialiser.
static void InitKrtResources() {
    Q_INIT_RESOURCE(krt_resources);
}

namespace krt {

namespace {

// Rendered here with Qt Svg itself, so the pictures do not depend on the SVG icon engine
// plugin being installed beside the program.
QPixmap Render(QSvgRenderer& svg, int side) {
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    svg.render(&p);
    return pm;
}

} // namespace

void InitResources() {
    static const bool done = (InitKrtResources(), true);
    (void)done;
}

QIcon ButtonIcon(const QString& name) {
    static const QStringList names{"SpeedButton1", "SpeedButton2", "SpeedButton3",
                                   "SpeedButton4", "SpeedButton5", "SpeedButton6"};
    if (!names.contains(name))
        return QIcon();
    InitResources();
    QSvgRenderer svg(QStringLiteral(":/buttons/%1.svg").arg(name));
    if (!svg.isValid())
        return QIcon();
    QIcon icon;
    QStyle* style =
        qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
    QStyleOption option;
    if (style)
        option.palette = QApplication::palette();
    for (int side : {16, 32}) {
        QPixmap normal = Render(svg, side);
        icon.addPixmap(normal, QIcon::Normal);
        // The style's own disabled look: the picture in grey, lightened.
        if (style)
            icon.addPixmap(style->generatedIconPixmap(QIcon::Disabled, normal, &option),
                           QIcon::Disabled);
    }
    return icon;
}

QIcon ProgramIcon() {
    InitResources();
    QIcon icon;
    QSvgRenderer svg(QStringLiteral(":/icons/wkrt.svg"));
    if (svg.isValid()) {
        for (int side : {16, 24, 32, 48})
            icon.addPixmap(Render(svg, side));
    }
    icon.addFile(QStringLiteral(":/icons/wkrt_64.png"), QSize(64, 64));
    icon.addFile(QStringLiteral(":/icons/wkrt_128.png"), QSize(128, 128));
    return icon;
}

} // namespace krt
