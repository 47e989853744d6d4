/*
 * Checks the about box, the JPEG decoder behind its picture and the icon loaders against real
 * widgets and pixels. The fixture creates the one shared application before each of its tests, and
 * each dialog test then builds its own box, so no dialog state passes between them. The embedded
 * picture is read once more as raw bytes, to feed the decoder directly and to make damaged copies.
 * Modal behaviour is driven by input queued before the dialog's event loop starts.
 */
#include "app/about_box.h"
#include "app/icons.h"
#include "app/jpeg_image.h"
#include "app/key_list.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace krt;

namespace {

// One offscreen application for the whole test program.
void EnsureApp() {
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "about_tests";
    static char* argv[] = {name, nullptr};
    // Must come before the QApplication is constructed, which is when the platform is chosen. A
    // platform already set in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built on the first call only and deliberately not deleted, so later calls find the same
    // application.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

class AboutBox : public ::testing::Test {
  protected:
    void SetUp() override { EnsureApp(); }
};

// Returns an empty array if the resource can't be opened, so a caller that cuts the bytes up has
// to check for that first.
QByteArray BuiltInPicture() {
    InitResources();
    QFile f(QStringLiteral(":/about/picture.jpg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(AboutBox, ShowsItsTextsAndTheStretchedPicture) {
    TAboutBox box;
    EXPECT_EQ(box.objectName(), "AboutBox");
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(box.size(), QSize(298, 209));
    // Equal minimum and maximum sizes mean the user can't resize the box.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());

    const std::pair<const char*, QString> texts[] = {
        {"Label2", "Vantor PLUS"},
        {"Label3", "Vantor PLUS"},
        {"ProductName", "wKRT.exe"},
        {"Version", "Version"},
        {"Copyright", "wKRT developers, 2002"},
        {"Label1", "e-mail: none"},
        {"Comments", QString::fromUtf8("Простой Картогенератор для V+")},
    };
    for (const auto& [name, text] : texts) {
        auto* label = box.findChild<QLabel*>(QLatin1String(name));
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->text(), text) << name;
        EXPECT_EQ(label->parentWidget(), box.Panel1) << name;
    }
    EXPECT_EQ(box.Panel1->size(), QSize(281, 153));
    // Both labels carry the same text, so the offset of one pixel right and down makes one look
    // like the other's shadow.
    EXPECT_EQ(box.Label3->geometry().topLeft(), box.Label2->geometry().topLeft() + QPoint(1, 1));
    EXPECT_TRUE(box.Label2->font().bold());
    EXPECT_EQ(box.Label2->font().pixelSize(), 16);
    EXPECT_EQ(box.ProductName->font().pixelSize(), 13);
    EXPECT_TRUE(box.Comments->wordWrap());
    EXPECT_TRUE(box.Comments->alignment() & Qt::AlignHCenter);

    EXPECT_EQ(box.ProgramIcon->geometry(), QRect(8, 8, 49, 57));
    QPixmap picture = box.ProgramIcon->pixmap();
    ASSERT_FALSE(picture.isNull());
    // The file's picture is 98 x 114, so filling the 49 x 57 spot halves it in both directions.
    EXPECT_EQ(picture.size(), QSize(49, 57));

    box.setVersionText(QStringLiteral("Version 1.00  (20.07.2002)"));
    EXPECT_EQ(box.Version->text(), "Version 1.00  (20.07.2002)");
}

TEST_F(AboutBox, OkClosesWithAccepted) {
    TAboutBox box;
    EXPECT_TRUE(box.OKButton->isDefault());
    EXPECT_EQ(box.OKButton->text(), "OK");
    EXPECT_EQ(box.OKButton->size(), QSize(75, 25));
    int result = -1;
    // Queued before exec(), which blocks: the click is delivered by the dialog's own event loop.
    // Clicking first would leave exec() waiting forever.
    QTimer::singleShot(0, &box, [&] { QTest::mouseClick(box.OKButton, Qt::LeftButton); });
    result = box.exec();
    EXPECT_EQ(result, QDialog::Accepted);
    // Enter presses the default button as well.
    QTimer::singleShot(0, &box, [&] { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}

TEST_F(AboutBox, KeysButtonBesideOkListsEveryKeyOfTheTable) {
    TAboutBox box;
    ASSERT_NE(box.KeysButton, nullptr);
    EXPECT_EQ(box.KeysButton->text(), QString::fromUtf8("Клавиши"));
    // Inside the box's unchanged client area, clear of OK and of the panel.
    EXPECT_EQ(box.size(), QSize(298, 209));
    EXPECT_TRUE(box.rect().contains(box.KeysButton->geometry()));
    EXPECT_FALSE(box.KeysButton->geometry().intersects(box.OKButton->geometry()));
    EXPECT_FALSE(box.KeysButton->geometry().intersects(box.Panel1->geometry()));
    // An auto-default button takes over Enter when it gets the focus, which would stop Enter from
    // meaning OK.
    EXPECT_FALSE(box.KeysButton->autoDefault());
    EXPECT_TRUE(box.OKButton->isDefault());

    box.show();
    QTest::mouseClick(box.KeysButton, Qt::LeftButton);
    // The search covers only the box's descendants, so the key list has to be parented to the box.
    auto* keys = box.findChild<QDialog*>(QStringLiteral("KeyListBox"));
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->isVisible());
    EXPECT_EQ(keys->windowTitle(), QString::fromUtf8("Клавиши"));
    auto* list = keys->findChild<QTreeWidget*>(QStringLiteral("KeyList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(std::size(kKeyList)));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QString keysText = QString::fromUtf8(kKeyList[i].keys).replace("; ", ", ");
        EXPECT_EQ(list->topLevelItem(i)->text(0), keysText) << i;
        EXPECT_EQ(list->topLevelItem(i)->text(1), QString::fromUtf8(kKeyList[i].action)) << i;
    }
    // Alternative keys are shown separated by commas.
    EXPECT_FALSE(list->findItems("Shift+F10, Menu", Qt::MatchExactly, 0).isEmpty());
    // Asked again, the one box comes back.
    keys->hide();
    box.KeysButton->click();
    EXPECT_EQ(box.findChildren<QDialog*>(QStringLiteral("KeyListBox")).size(), 1);
    EXPECT_TRUE(keys->isVisible());
}

TEST_F(AboutBox, APictureThatCannotBeDecodedLeavesTheSpotBlank) {
    TAboutBox box;
    QByteArray good = BuiltInPicture();
    ASSERT_FALSE(good.isEmpty());
    // From nothing at all to nearly right: empty, plain text, the two-byte start marker alone, the
    // first eighth of the file, and a full-length copy with 200 bytes after the marker
    // overwritten.
    const QByteArray bad[] = {QByteArray(), QByteArray("not a jpeg at all"), good.left(2),
                              good.left(good.size() / 8),
                              QByteArray(good).replace(2, 200, QByteArray(200, '\xFF'))};
    for (const QByteArray& data : bad) {
        box.setPictureData(data);
        // A damaged file may still decode in part, so either outcome passes, but a picture that is
        // shown must have the full size of the spot.
        EXPECT_TRUE(box.ProgramIcon->pixmap().isNull() ||
                    box.ProgramIcon->pixmap().size() == QSize(49, 57));
    }
    box.setPictureData("garbage");
    EXPECT_TRUE(box.ProgramIcon->pixmap().isNull());
    box.setPictureData(good);
    EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
}

// Runs without the fixture and needs no application, because QImage, unlike QPixmap, works without
// one.
TEST(Jpeg, DecodesOurPictureWithLibjpeg) {
    QImage image = DecodeJpeg(BuiltInPicture());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(98, 114));
    // The planet's middle is orange, the corner is deep space.
    QColor middle = image.pixelColor(49, 57);
    // Loose bounds rather than exact colours, as JPEG is lossy. The point (49, 57) is the centre
    // of 98 x 114.
    EXPECT_GT(middle.red(), 180);
    EXPECT_LT(middle.blue(), 120);
    QColor corner = image.pixelColor(1, 1);
    EXPECT_LT(corner.red() + corner.green(), 60);
    EXPECT_TRUE(DecodeJpeg(QByteArray("\xFF\xD8\xFF", 3)).isNull());
}

TEST_F(AboutBox, ButtonPicturesWithAGreyDisabledLook) {
    for (int i = 1; i <= 6; ++i) {
        QString name = QStringLiteral("SpeedButton%1").arg(i);
        QIcon icon = ButtonIcon(name);
        ASSERT_FALSE(icon.isNull()) << i;
        QImage normal = icon.pixmap(16, 16, QIcon::Normal).toImage();
        QImage disabled = icon.pixmap(16, 16, QIcon::Disabled).toImage();
        ASSERT_EQ(normal.size(), QSize(16, 16)) << i;
        ASSERT_EQ(disabled.size(), QSize(16, 16)) << i;
        // The two flags work in opposite ways: one coloured pixel is enough to set the first, one
        // tinted pixel is enough to clear the second.
        bool coloured = false;
        bool greyed = true;
        int visible = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                QColor n = normal.pixelColor(x, y);
                QColor d = disabled.pixelColor(x, y);
                // Only neighbouring channels are compared: (200, 150, 150) differs by 50 and
                // counts, (100, 70, 40) differs by 30 twice and doesn't.
                if (n.alpha() > 200 &&
                    (std::abs(n.red() - n.green()) > 40 || std::abs(n.green() - n.blue()) > 40))
                    coloured = true;
                visible += d.alpha() > 0;
                if (d.alpha() > 0 &&
                    (std::abs(d.red() - d.green()) > 8 || std::abs(d.green() - d.blue()) > 8))
                    greyed = false;
            }
        }
        EXPECT_TRUE(coloured) << i;
        EXPECT_TRUE(greyed) << i;
        // A fully transparent picture would pass the grey check with no pixel tested, so more than
        // 30 of the 256 must show.
        EXPECT_GT(visible, 30) << i;
    }
    EXPECT_TRUE(ButtonIcon("SpeedButton7").isNull());
    EXPECT_TRUE(ButtonIcon("../icons/wkrt").isNull());
}

TEST_F(AboutBox, ProgramIconAtTheUsualSizes) {
    QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    // QIcon may return a smaller pixmap than asked for but not a larger one, so equality shows
    // that the icon can really supply each size.
    for (int side : {16, 32, 64, 128})
        EXPECT_EQ(icon.pixmap(side, side).size(), QSize(side, side)) << side;
}

} // namespace
