/*
 * Builds a fixed-size dialog from hand-placed controls: a bevelled panel with the picture and
 * texts, and two buttons below it. The constructor does all the layout in pixels and finally feeds
 * the picture resource through setPictureData(), the same route a caller uses to replace the
 * picture. The version label holds a placeholder until setVersionText() is called. The key list is
 * made on demand and kept for later clicks, and each show centres the box on its screen again.
 */
#include "app/about_box.h"

#include "app/icons.h"
#include "app/jpeg_image.h"
#include "app/key_list.h"
#include "files/settings.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <qdrawutil.h>

namespace krt {

namespace {

// A panel with a lowered outer and a raised inner bevel, one pixel each; QFrame draws only one.
class BevelPanel : public QFrame {
  public:
    using QFrame::QFrame;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        qDrawShadePanel(&p, rect(), palette(), true, 1);
        // Shrinking the rectangle by one pixel on each side puts the raised bevel just inside the
        // sunken one; with the same rectangle it would paint over it.
        qDrawShadePanel(&p, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

QLabel* PlaceLabel(QWidget* parent, const char* objectName, const QString& text, QRect where,
                   int pixelSize = 0) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setGeometry(where);
    // A pixelSize of 0 leaves the label with its inherited font; a positive size also turns the
    // text bold.
    if (pixelSize > 0) {
        QFont font = label->font();
        font.setPixelSize(pixelSize);
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

void SetTextColour(QLabel* label, Qt::GlobalColor colour) {
    // The palette is a copy, so the colour takes effect only once it is set back, and it changes
    // this label alone.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent, Qt::MSWindowsFixedSizeDialogHint) {
    InitResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(298, 209);

    Panel1 = new BevelPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 281, 153);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 49, 57);
    ProgramIcon->setScaledContents(true);

    const QString title = QStringLiteral("Vantor PLUS");
    Label2 = PlaceLabel(Panel1, "Label2", title, QRect(72, 10, 200, 22), 16);
    SetTextColour(Label2, Qt::white);
    // Drawn over Label2 (labels paint no background), one pixel right and below, so that a
    // white edge shows.
    Label3 = PlaceLabel(Panel1, "Label3", title, QRect(73, 11, 200, 22), 16);
    SetTextColour(Label3, Qt::black);
    Label3->setAutoFillBackground(false);
    Label3->raise();

    ProductName =
        PlaceLabel(Panel1, "ProductName", QStringLiteral("wKRT.exe"), QRect(72, 36, 200, 18), 13);
    Version = PlaceLabel(Panel1, "Version", QStringLiteral("Version"), QRect(72, 56, 200, 18));
    Copyright =
        PlaceLabel(Panel1, "Copyright", QString::fromUtf8(AboutAuthor), QRect(8, 74, 265, 18));
    Label1 =
        PlaceLabel(Panel1, "Label1", QStringLiteral("e-mail: ") + QString::fromUtf8(AboutContact),
                   QRect(8, 92, 265, 18));
    Comments = PlaceLabel(Panel1, "Comments", QString::fromUtf8("Простой Картогенератор для V+"),
                          QRect(8, 112, 265, 36), 13);
    Comments->setAlignment(Qt::AlignCenter);
    Comments->setWordWrap(true);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // OK is centred at x = (298 - 75) / 2 = 111 and ends at 186. The keys button starts at 289 -
    // 75 = 214, so its right edge lines up with the panel's, 8 + 281 = 289.
    OKButton->setGeometry((298 - 75) / 2, 172, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // The keys go into a box of their own, so that this one keeps its size and texts.
    KeysButton = new QPushButton(QStringLiteral("Клавиши"), this);
    KeysButton->setObjectName(QStringLiteral("KeysButton"));
    KeysButton->setGeometry(289 - 75, 172, 75, 25);
    // Enter stays with OK, also while this button has the focus; Space presses it.
    KeysButton->setAutoDefault(false);
    setTabOrder(OKButton, KeysButton);
    connect(KeysButton, &QPushButton::clicked, this, &TAboutBox::showKeyList);

    QFile picture(QStringLiteral(":/about/picture.jpg"));
    // A resource that cannot be opened is passed on as an empty array, which leaves the choice of
    // what to show to setPictureData().
    setPictureData(picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray());
}

void TAboutBox::setVersionText(const QString& text) {
    Version->setText(text);
}

void TAboutBox::setPictureData(const QByteArray& jpeg) {
    QImage image = DecodeJpeg(jpeg);
    if (image.isNull()) {
        ProgramIcon->clear();
        return;
    }
    // Scaling here to the label's exact size gives smooth filtering; the label's own
    // scaledContents then has nothing left to stretch.
    ProgramIcon->setPixmap(QPixmap::fromImage(
        image.scaled(ProgramIcon->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TAboutBox::showKeyList() {
    if (!keyList_)
        keyList_ = MakeKeyListBox(this);
    // When the list is already open, show() changes nothing; raise() and activateWindow() bring it
    // forward from behind other windows.
    keyList_->show();
    keyList_->raise();
    keyList_->activateWindow();
}

// The base class goes first because QDialog may position the box itself on showing, and the move
// below must have the last word. The frame geometry is centred, title bar included, within the
// screen area that panels leave free.
void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace krt
