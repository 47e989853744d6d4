#include "app/spin_edit.h"

#include <QApplication>
#include <QLineEdit>
#include <limits>

namespace krt {

namespace {

constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// A whole number in the spin edits' sense: optional sign, digits, nothing else.
bool ReadWhole(const QString& text, std::int32_t& value) {
    bool ok = false;
    qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < kIntMin || v > kIntMax)
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
    QSpinBox::setRange(kIntMin, kIntMax);
    setAccelerated(true);
}

void SpinEdit::setRange(std::int32_t minValue, std::int32_t maxValue) {
    minValue_ = minValue;
    maxValue_ = maxValue;
    if (hasRange())
        QSpinBox::setRange(minValue, maxValue);
    else
        QSpinBox::setRange(kIntMin, kIntMax);
}

std::int32_t SpinEdit::readValue() const {
    std::int32_t v = 0;
    return ReadWhole(cleanText(), v) ? v : minValue_;
}

void SpinEdit::writeValue(std::int32_t value) {
    // QSpinBox::setValue brings the value into the range; with no range it is the whole
    // 32-bit range. Reset the text too, so that half-typed text does not outlive the set.
    setValue(value);
    lineEdit()->setText(textFromValue(this->value()));
}

void SpinEdit::setLocked(bool locked) {
    locked_ = locked;
    setReadOnly(locked);
}

void SpinEdit::stepBy(int steps) {
    if (locked_) {
        QApplication::beep();
        return;
    }
    QSpinBox::stepBy(steps);
}

QValidator::State SpinEdit::validate(QString& input, int& pos) const {
    Q_UNUSED(pos);
    const QString text = input.trimmed();
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+"))
        return QValidator::Intermediate;
    std::int32_t v = 0;
    if (!ReadWhole(text, v))
        return QValidator::Invalid;
    if (v < minimum() || v > maximum())
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

void SpinEdit::fixup(QString& input) const {
    std::int32_t v = 0;
    if (!ReadWhole(input, v))
        return; // not a number at all: the field goes back to its last value
    if (v < minimum())
        v = minimum();
    else if (v > maximum())
        v = maximum();
    input = textFromValue(v);
}

QString SpinEdit::textFromValue(int value) const {
    return QString::number(value);
}

int SpinEdit::valueFromText(const QString& text) const {
    std::int32_t v = 0;
    return ReadWhole(text, v) ? v : minValue_;
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    // A locked field keeps live buttons so that a click reaches stepBy and beeps.
    if (locked_)
        return StepUpEnabled | StepDownEnabled;
    return QSpinBox::stepEnabled();
}

} // namespace krt
