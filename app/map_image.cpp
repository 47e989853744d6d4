#include "app/map_image.h"

#include <QMouseEvent>
#include <QPainter>

namespace krt {

MapImage::MapImage(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void MapImage::setImage(QImage image) {
    image_ = std::move(image);
    imageChanged();
}

void MapImage::imageChanged() {
    resize(image_.size());
    update();
}

void MapImage::imageChanged(const QRect& area) {
    update(area);
}

QSize MapImage::sizeHint() const {
    return image_.size();
}

void MapImage::paintEvent(QPaintEvent* event) {
    if (image_.isNull())
        return;
    QPainter painter(this);
    const QRect area = event->rect() & image_.rect();
    painter.drawImage(area.topLeft(), image_, area);
}

void MapImage::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit pressed(p.x(), p.y());
    QWidget::mousePressEvent(event);
}

void MapImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit moved(p.x(), p.y());
    QWidget::mouseMoveEvent(event);
}

} // namespace krt
