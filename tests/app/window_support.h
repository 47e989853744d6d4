#pragma once

// Shared pieces of the window tests: one offscreen application, boxes answered and recorded
// instead of shown, and whole-file helpers.

#include "app/dialogs.h"
#include "tests/files/file_bytes.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace krt::test {

inline void EnsureApp() {
    static int argc = 1;
    static char name[] = "window_tests";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

/// Gives the offscreen platform one screen of `width` x `height` device pixels, through its
/// configuration file, which is written into `dir`; false when it cannot be written. Called
/// before the application is made, in a test program of its own.
inline bool UseOffscreenScreen(const QTemporaryDir& dir, int width, int height) {
    const QString config = dir.path() + QStringLiteral("/screens.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1,
                                               "height": %2, "logicalDpi": 96}]})")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    return true;
}

/// Records every box instead of showing it; questions get `answer`.
class RecordingDialogs : public Dialogs {
  public:
    struct Box {
        std::string kind; // "information", "question", "error", "modal"
        QString text;
    };
    void information(QWidget*, const QString& text) override {
        boxes.push_back({"information", text});
    }
    bool question(QWidget*, const QString& text) override {
        boxes.push_back({"question", text});
        return answer;
    }
    void error(QWidget*, const QString& text) override { boxes.push_back({"error", text}); }
    void showModal(QDialog& dialog) override {
        boxes.push_back({"modal", dialog.objectName()});
        shownDialog = &dialog;
        if (onModal)
            onModal(dialog);
    }
    std::optional<QString> askText(QWidget*, const QString& title, const QString&,
                                   const QString&) override {
        boxes.push_back({"text", title});
        return textAnswer;
    }
    QString chooseFolder(QWidget*, const QString& title, const QString&) override {
        boxes.push_back({"folder", title});
        return folderAnswer;
    }
    SaveFileAnswer saveFileName(QWidget*, const QString&, const QString& suggested,
                                const QStringList&, int) override {
        boxes.push_back({"save", suggested});
        return saveAnswer;
    }
    std::vector<QString> errors() const {
        std::vector<QString> out;
        for (const Box& b : boxes)
            if (b.kind == "error")
                out.push_back(b.text);
        return out;
    }

    std::vector<Box> boxes;
    bool answer = true;
    /// The answer of every save-file box: cancelled unless a test sets a path.
    SaveFileAnswer saveAnswer;
    QDialog* shownDialog = nullptr;
    /// Acts in a modal dialog in place of the user (chooses, clicks) before it would close.
    std::function<void(QDialog&)> onModal;
    /// The answers of the text box (nothing: Cancel) and of the folder box (empty: Cancel).
    std::optional<QString> textAnswer;
    QString folderAnswer;
};

} // namespace krt::test
