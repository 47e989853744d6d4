#pragma once

// A whole-number field with up and down buttons that step by 1.
//
// Its range follows the program's rules: minimum and maximum both 0 mean no range (the whole
// 32-bit range is allowed); with a range, a value set outside it is stored as the nearest bound,
// and typed text outside it is corrected to the nearest bound when the field loses the focus.
// readValue() reads the text as it stands, so a value still being typed counts, and text that is
// not a whole number reads as the minimum.

#include <QSpinBox>
#include <cstdint>

namespace krt {

class SpinEdit : public QSpinBox {
    Q_OBJECT
  public:
    explicit SpinEdit(QWidget* parent = nullptr);

    /// Sets the range; (0, 0) removes it.
    void setRange(std::int32_t minValue, std::int32_t maxValue);
    std::int32_t minValue() const { return minValue_; }
    std::int32_t maxValue() const { return maxValue_; }
    bool hasRange() const { return minValue_ != 0 || maxValue_ != 0; }

    /// The typed whole number, or minValue() when the text is not one.
    std::int32_t readValue() const;
    /// Stores the value, brought to the nearest bound when there is a range.
    void writeValue(std::int32_t value);

    /// Read-only: typing, pasting and cutting are refused, and the buttons only beep.
    void setLocked(bool locked);
    bool locked() const { return locked_; }

    void stepBy(int steps) override;
    /// The text field, as typed into.
    using QSpinBox::lineEdit;

  protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    /// Plain decimal whatever the locale: no group separators, "-" for negative numbers.
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    StepEnabled stepEnabled() const override;

  private:
    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 0;
    bool locked_ = false;
};

} // namespace krt
