#pragma once

// The About box: program name, version, author line and contact, with a small picture.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace krt {

class TAboutBox : public QDialog {
    Q_OBJECT

  public:
    explicit TAboutBox(QWidget* parent = nullptr);

    /// The text of the `Version` label; the About command sets it each time it shows the box.
    void setVersionText(const QString& text);
    /// Shows the JPEG picture stretched to the picture's 49 x 57; a picture that cannot be
    /// decoded leaves the place blank.
    void setPictureData(const QByteArray& jpeg);

    // The controls, named as in the window's description.
    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr; // the author line
    QLabel* Label1 = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;
    /// Beside OK: opens the list of the window's keys (key_list.h) in a box of its own.
    QPushButton* KeysButton = nullptr;

    /// Shows the key list box (created on first use, a child of this box), not modally.
    void showKeyList();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QDialog* keyList_ = nullptr;
};

} // namespace krt
