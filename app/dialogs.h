#pragma once

// The boxes the window shows, behind one small interface, so that tests answer them without a
// user. The program itself always uses QtDialogs; nothing at run time can silence a box.

#include <QString>

class QDialog;
class QWidget;

namespace krt {

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    /// A plain message box titled with the application title and one OK button.
    virtual void information(QWidget* parent, const QString& text) = 0;
    /// The question box titled "Confirm" with a question mark, OK and Cancel; true for OK.
    virtual bool question(QWidget* parent, const QString& text) = 0;
    /// The error box titled with the application title, with an error icon and one OK button.
    virtual void error(QWidget* parent, const QString& text) = 0;
    /// Shows the dialog modally and returns when it closes.
    virtual void showModal(QDialog& dialog) = 0;
    /// The file dialog that asks where to save: the chosen path, or an empty text when the
    /// user cancelled. `suggested` is the path it starts with, `filter` a Qt name filter. A
    /// seam without a file dialog of its own answers as a cancel.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter);
};

/// The real boxes (QMessageBox) and QDialog::exec().
class QtDialogs : public Dialogs {
  public:
    void information(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    void showModal(QDialog& dialog) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                         const QString& filter) override;
};

} // namespace krt
