// Qt's own texts in Russian, as the program installs them at its start: the standard buttons and
// the file dialog that Qt draws itself; the program's own texts stay as they are.

#include "app/qt_translations.h"
#include "window_support.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QString ButtonText(const QDialogButtonBox& box, QDialogButtonBox::StandardButton which) {
    return box.button(which)->text();
}

TEST(QtTranslations, QtsOwnButtonsAndTheFileDialogSpeakRussian) {
    krt::test::EnsureApp();
    const QDialogButtonBox before(QDialogButtonBox::Cancel);
    EXPECT_EQ(ButtonText(before, QDialogButtonBox::Cancel).toStdString(), "Cancel");

    ASSERT_TRUE(krt::InstallQtTranslations(*QCoreApplication::instance()))
        << "no qtbase_ru.qm in " << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString()
        << " (Debian package qt6-translations-l10n)";

    const QDialogButtonBox after(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(ButtonText(after, QDialogButtonBox::Cancel).toStdString(), "Отмена");
    EXPECT_EQ(ButtonText(after, QDialogButtonBox::Save).toStdString(), "Сохранить");

    // The question box as the program builds it: Qt's button in Russian, its own title as it is.
    QMessageBox question(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("?"),
                         QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(question.button(QMessageBox::Cancel)->text().toStdString(), "Отмена");
    EXPECT_EQ(question.windowTitle().toStdString(), "Confirm");

    // Qt's own file dialog, which the save boxes show where the desktop has none of its own.
    QFileDialog save(nullptr, QStringLiteral("Сохранить картинку"));
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    auto* fileName = save.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(fileName, nullptr);
    EXPECT_EQ(fileName->text().toStdString(), "&Имя файла:");
}

} // namespace
