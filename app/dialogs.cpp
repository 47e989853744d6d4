/*
 * Shows the modal boxes through Qt and hands the answers back as plain values. Each call returns
 * only once its box has closed, with the window's events still processed meanwhile. The Dialogs
 * versions of the file, text and folder boxes show nothing and answer as if cancelled, so a
 * subclass overrides only those of the three it needs.
 */
#include "app/dialogs.h"

#include "app/app_title.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>

namespace krt {

void QtDialogs::information(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDialogs::question(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Ok);
    // Esc or closing the box counts as Cancel, so only OK gives true.
    return box.exec() == QMessageBox::Ok;
}

void QtDialogs::error(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

void QtDialogs::showModal(QDialog& dialog) {
    dialog.exec();
}

SaveFileAnswer Dialogs::saveFileName(QWidget*, const QString&, const QString&, const QStringList&,
                                     int) {
    return {};
}

SaveFileAnswer QtDialogs::saveFileName(QWidget* parent, const QString& title,
                                       const QString& suggested, const QStringList& filters,
                                       int filter) {
    QString chosen = filters.value(filter);
    SaveFileAnswer answer;
    answer.path = QFileDialog::getSaveFileName(parent, title, suggested,
                                               filters.join(QStringLiteral(";;")), &chosen);
    // The box writes the picked type's text back into `chosen`: with filters {A, B} and B picked
    // this gives 1. A text not in the list gives -1, which is raised to 0.
    answer.filter = std::max<qsizetype>(0, filters.indexOf(chosen));
    return answer;
}

std::optional<QString> Dialogs::askText(QWidget*, const QString&, const QString&, const QString&) {
    return std::nullopt;
}

QString Dialogs::chooseFolder(QWidget*, const QString&, const QString&) {
    return {};
}

std::optional<QString> QtDialogs::askText(QWidget* parent, const QString& title,
                                          const QString& label, const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    // An empty text confirmed with OK is still an answer, so `ok` decides, not the text.
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogs::chooseFolder(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start);
}

} // namespace krt
