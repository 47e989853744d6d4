/*
 * Paints a label's text cut to the width it has at that moment. The small minimum width lets a
 * layout squeeze the label, and each paint asks shownText() for the cut anew, so a resize needs no
 * stored state.
 */
#include "app/elided_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace krt {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QSize ElidedLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("W…W")) + m.left() +
                      m.right() + 2 * (frameWidth() + margin());
    return {width, QLabel::minimumSizeHint().height()};
}

QString ElidedLabel::shownText() const {
    // contentsRect() already leaves out the frame but not margin(), which counts on both sides:
    // 100 pixels with a margin of 3 leave 94.
    const int room = contentsRect().width() - 2 * margin();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, std::max(0, room));
}

bool ElidedLabel::event(QEvent* event) {
    // The tooltip is the text of the moment, however it was set.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (text().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        // Ends the event here, since QLabel has no tooltip text of its own to show.
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room,
                          static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shownText(), foregroundRole());
}

} // namespace krt
