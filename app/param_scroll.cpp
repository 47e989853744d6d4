#include "app/param_scroll.h"

#include <QEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

namespace krt {

ParameterScroll::ParameterScroll(QWidget* column) : QScrollArea(column) {
    setObjectName(QStringLiteral("ParamScroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes to the controls inside; QScrollArea brings the focused one into view.
    setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ParamScrollContent"));
    content->setAutoFillBackground(false);
    setWidget(content);
    viewport()->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(this);

    // The column grows by the scroll bar's width while the bar shows.
    verticalScrollBar()->installEventFilter(this);
    window()->installEventFilter(this);
}

QSize ParameterScroll::minimumSizeHint() const {
    const QSize content = widget() ? widget()->minimumSizeHint() : QSize(0, 0);
    const int frame = 2 * frameWidth();
    int width = content.width() + frame;
    if (verticalScrollBar()->isVisible())
        width += verticalScrollBar()->sizeHint().width();
    int height = content.height() + frame;
    if (room_ >= 0)
        height = std::min(height, room_);
    return {width, height};
}

QSize ParameterScroll::sizeHint() const {
    QSize size = widget() ? widget()->sizeHint() : QSize(0, 0);
    size += QSize(2 * frameWidth(), 2 * frameWidth());
    if (verticalScrollBar()->isVisible())
        size.rwidth() += verticalScrollBar()->sizeHint().width();
    return size;
}

void ParameterScroll::fitScreen() {
    QWidget* top = window();
    const QScreen* screen = top->screen();
    if (!screen || !widget())
        return;
    if (chrome_ < 0) {
        // Measured while nothing is capped: the window's own minimum is then this area's plus
        // what lies above and below it.
        chrome_ = std::max(0, top->minimumSizeHint().height() - minimumSizeHint().height());
    }
    // Zero while the desktop has not yet put its frame around the window.
    const int decorations = std::max(0, top->frameGeometry().height() - top->height());
    const int room = std::max(0, screen->availableGeometry().height() - decorations - chrome_);
    if (room == room_)
        return;
    room_ = room;
    updateGeometry();
}

bool ParameterScroll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar()) {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            updateGeometry();
    } else if (watched == window()) {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::Show:
        case QEvent::Move:
            fitScreen();
            if (!followsScreen_ && window()->windowHandle()) {
                followsScreen_ = true;
                connect(window()->windowHandle(), &QWindow::screenChanged, this,
                        &ParameterScroll::fitScreen);
            }
            break;
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace krt
