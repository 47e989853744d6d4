#pragma once

// The boxes the window shows, behind one small interface, so that tests answer them without a
// user. The program itself always uses QtDialogs; nothing at run time can silence a box.

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

namespace krt {

/// The answer of a save-file box: the path chosen (empty when cancelled) and the index of the
/// file type chosen in it.
struct SaveFileAnswer {
    QString path;
    int filter = 0;
};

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
    /// The save-file box titled `title`, opening at `suggested`, offering the file types
    /// `filters` ("Name (*.png)") with the one at `filter` chosen first. This base answers
    /// every box with Cancel.
    virtual SaveFileAnswer saveFileName(QWidget* parent, const QString& title,
                                        const QString& suggested, const QStringList& filters,
                                        int filter);
    /// A box titled `title` asking for one line of text under `label`, starting with
    /// `initial`: the text given, or nothing when the user cancelled. This base cancels.
    virtual std::optional<QString> askText(QWidget* parent, const QString& title,
                                           const QString& label, const QString& initial);
    /// The folder box titled `title`, opening at `start`: the folder chosen, or an empty text
    /// when the user cancelled. This base cancels.
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& start);
    /// The save-file box with one file type `filter`: the chosen path, or an empty text when
    /// the user cancelled.
    QString askSavePath(QWidget* parent, const QString& title, const QString& suggested,
                        const QString& filter) {
        return saveFileName(parent, title, suggested, QStringList{filter}, 0).path;
    }
};

/// The real boxes (QMessageBox) and QDialog::exec().
class QtDialogs : public Dialogs {
  public:
    void information(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    void showModal(QDialog& dialog) override;
    SaveFileAnswer saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                const QStringList& filters, int filter) override;
    std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& initial) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& start) override;
};

} // namespace krt
