// Module pictures: a banner for each module family, drawn at start.

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include "forms.h"

namespace {

// Look of one banner: its two texts and the gradient's top and bottom colours, written as
// 0xRRGGBB.
struct SPictureStyle
{
    const char *mpTitle;
    const char *mpSubtitle;
    QRgb mnTop;
    QRgb mnBottom;
};

// The constructor draws entry i for picture i, so the entries follow the picture numbers and there
// must be NUMOF of them.
const SPictureStyle gaStyles[TModelPictures::NUMOF] = {
    { "QA100", "QA100 / QA120 / QA1XX serial radio module", 0x1F4E9A, 0x5B8FD9 },
    { "QT300", "QT300 serial radio module", 0x1E6B3A, 0x5FB07A },
    { "VN7XX", "VN7XX serial radio module", 0x6B2A1E, 0xC0705A },
    { "Corvane", "Device Firmware Upgrade", 0x404850, 0x8A949E },
    { "QA15X", "QA15X serial radio module", 0x4A2A78, 0x9472C8 },
};

QPixmap DrawPicture(const SPictureStyle &s)
{
    // The same 522 by 90 size as the labels that the constructor sets, so the pixmap fills its
    // label exactly.
    QPixmap pix(522, 90);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 90);
    g.setColorAt(0, QColor::fromRgb(s.mnTop));
    g.setColorAt(1, QColor::fromRgb(s.mnBottom));
    p.fillRect(pix.rect(), g);

    // A module outline: board, shield and pins.
    p.setPen(QPen(QColor(230, 230, 230), 1.5));
    // The board spans x 14..100 and y 14..76, and the shield sits inside it.
    p.setBrush(QColor(30, 90, 50));
    p.drawRoundedRect(QRectF(14, 14, 86, 62), 4, 4);
    p.setBrush(QColor(190, 195, 200));
    p.drawRect(QRectF(26, 22, 50, 38));
    // Seven pins 11 px apart, at x 20, 31 … 86, hang from the board's bottom edge (y 76) down to
    // 84.
    for (int i = 0; i < 7; i++)
        p.drawLine(QPointF(20 + 11 * i, 76), QPointF(20 + 11 * i, 84));

    // The forms put their buttons (x 192..402, y 9..36) and progress bars
    // (y 43..62) over the picture: the texts keep to the right and the bottom.
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(22);
    p.setFont(f);
    // The title stays in x 406..516, right of the buttons, which end at 402.
    p.drawText(QRectF(406, 6, 110, 32), Qt::AlignRight | Qt::AlignVCenter, QString::fromLocal8Bit(s.mpTitle));
    f.setBold(false);
    f.setPixelSize(13);
    p.setFont(f);
    // The subtitle fills y 63..85, just below the progress bars, which end at 62.
    p.drawText(QRectF(116, 63, 400, 22), Qt::AlignRight | Qt::AlignVCenter, QString::fromLocal8Bit(s.mpSubtitle));
    return pix;
}

} // namespace

TModelPictures::TModelPictures(QWidget *pParent)
{
    for (int i = 0; i < NUMOF; i++)
    {
        // As children of pParent, Qt deletes the labels with that widget.
        Images[i] = new QLabel(pParent);
        Images[i]->setGeometry(0, 0, 522, 90);
        Images[i]->setPixmap(DrawPicture(gaStyles[i]));
        // Only the None picture shows until a platform is known.
        Images[i]->setVisible(i == None);
    }
}

void TModelPictures::ShowOnly(int nPicture)
{
    // A number outside 0..NUMOF-1 hides every picture.
    for (int i = 0; i < NUMOF; i++)
        Images[i]->setVisible(i == nPicture);
}

int TModelPictures::PictureOfPlatform(TTargetPlatform nPlatform)
{
    // Platforms of the same family share one picture; QA15X maps to the QA152 picture, and any
    // unlisted platform gets None.
    switch (nPlatform)
    {
    case PLATFORM_QA100:
    case PLATFORM_QA120:
    case PLATFORM_QA1XX: return QA100;
    case PLATFORM_QA15X: return QA152;
    case PLATFORM_QT300: return QT300;
    case PLATFORM_VN7XX:
    case PLATFORM_VN7XX_PE: return VN7XX;
    default: return None;
    }
}
