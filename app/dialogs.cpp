#include "app/dialogs.h"

#include "app/app_title.h"

#include <QDialog>
#include <QFileDialog>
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
    answer.filter = std::max<qsizetype>(0, filters.indexOf(chosen));
    return answer;
}

} // namespace krt
