#include "app/palette_look.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cmath>
#include <functional>

namespace krt {

namespace {

constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive,
                                            QPalette::Disabled};

// Relative luminance as WCAG defines it; Qt offers only the HSL/HSV lightness, which does not
// tell how far apart two colours look.
double Luminance(const QColor& c) {
    auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double share) {
    auto channel = [share](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * share));
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

// Recomputes the widget's own roles whenever its inherited palette changes. The inherited
// palette is its parent's: the widget's own palette already carries the roles set here.
class LookKeeper : public QObject {
  public:
    LookKeeper(QWidget* widget, std::function<QPalette(const QPalette&)> look)
        : QObject(widget), widget_(widget), look_(std::move(look)) {
        widget->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ &&
            (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange))
            apply();
        return false;
    }

  private:
    void apply() {
        if (applying_)
            return;
        applying_ = true;
        const QWidget* parent = widget_->parentWidget();
        widget_->setPalette(look_(parent ? parent->palette() : QApplication::palette(widget_)));
        applying_ = false;
    }

    QWidget* widget_;
    std::function<QPalette(const QPalette&)> look_;
    bool applying_ = false;
};

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette ReadOnlyFieldPalette(const QPalette& inherited) {
    const QColor silver(192, 192, 192);
    // A default QPalette has no role set, so the widget keeps inheriting every other role.
    QPalette own;
    for (QPalette::ColorGroup g : kGroups) {
        const QColor text = inherited.color(g, QPalette::Text);
        if (ContrastRatio(text, silver) >= 4.5) {
            own.setColor(g, QPalette::Base, silver);
            continue;
        }
        const QColor windowText = inherited.color(g, QPalette::WindowText);
        own.setColor(g, QPalette::Base, Mix(inherited.color(g, QPalette::Window), windowText, 0.2));
        own.setColor(g, QPalette::Text, windowText);
    }
    return own;
}

QColor HandleColour(const QPalette& inherited) {
    const QColor ground = inherited.color(QPalette::Window);
    // Navy is blue at HSL lightness 64; each step lightens it through light blue towards white.
    QColor fill(0, 0, 128);
    for (int lightness = 65; ContrastRatio(fill, ground) < 3.0 && lightness <= 255; ++lightness)
        fill = QColor::fromHsl(240, 255, lightness).toRgb();
    return fill;
}

void KeepReadOnlyLook(QWidget* field) {
    new LookKeeper(field, ReadOnlyFieldPalette);
}

void KeepHandleLook(QWidget* handle) {
    handle->setAutoFillBackground(true);
    new LookKeeper(handle, [](const QPalette& inherited) {
        QPalette own;
        own.setColor(QPalette::Window, HandleColour(inherited));
        return own;
    });
}

} // namespace krt
