// Fonts of the text boxes whose lines were laid out to fit the box.

#include <cmath>

#include <QAbstractScrollArea>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

#include "forms.h"

namespace {

// The width of a line as a text box lays it out, tabs at their stops.
qreal LineWidth(const QFontMetricsF &rMetrics, const QString &rLine, qreal nTabStop)
{
    qreal nWidth = 0;
    const QStringList aParts = rLine.split(QLatin1Char('\t'));
    for (int i = 0; i < aParts.size(); i++)
    {
        if (i > 0 && nTabStop > 0)
            nWidth = (std::floor(nWidth / nTabStop) + 1) * nTabStop;
        nWidth += rMetrics.horizontalAdvance(aParts[i]);
    }
    return nWidth;
}

bool LinesFit(const QFont &rFont, const QStringList &rLines, qreal nWidth, qreal nTabStop)
{
    QFontMetricsF metrics(rFont);
    for (const QString &rLine : rLines)
    {
        if (LineWidth(metrics, rLine, nTabStop) > nWidth)
            return false;
    }
    return true;
}

// The room a line has in a text box and the box's tab stop; false for a
// widget that is no text box.
bool BoxRoom(QWidget *pBox, qreal &rnWidth, qreal &rnTabStop)
{
    QAbstractScrollArea *pArea = qobject_cast<QAbstractScrollArea *>(pBox);
    QTextEdit *pEdit = qobject_cast<QTextEdit *>(pBox);
    QPlainTextEdit *pPlain = qobject_cast<QPlainTextEdit *>(pBox);
    if (!pArea || (!pEdit && !pPlain))
        return false;
    pBox->ensurePolished();
    QTextDocument *pDoc = pEdit ? pEdit->document() : pPlain->document();
    rnTabStop = pEdit ? pEdit->tabStopDistance() : pPlain->tabStopDistance();
    // The viewport as the box lays it out, less the document's margins and a
    // pixel for rounding.
    int nViewport = pBox->width() - 2 * pArea->frameWidth();
    if (pArea->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        nViewport -= pArea->verticalScrollBar()->sizeHint().width();
    rnWidth = nViewport - 2 * pDoc->documentMargin() - 1;
    return true;
}

constexpr qreal kSmallest = 6.0, kStep = 0.5;

QFont Shrunk(QFont font, const QStringList &rLines, qreal nWidth, qreal nTabStop)
{
    while (!LinesFit(font, rLines, nWidth, nTabStop) && font.pointSizeF() - kStep >= kSmallest)
        font.setPointSizeF(font.pointSizeF() - kStep);
    return font;
}

} // namespace

void FitBoxFont(QWidget *pBox, const QStringList &rLines)
{
    qreal nWidth = 0, nTabStop = 0;
    if (!BoxRoom(pBox, nWidth, nTabStop))
        return;
    QFont font = pBox->font();
    if (LinesFit(font, rLines, nWidth, nTabStop))
        return;
    QString sCondensed = QFontInfo(font).family() + QStringLiteral(" Condensed");
    if (QFontDatabase::families().contains(sCondensed))
        font.setFamily(sCondensed);
    pBox->setFont(Shrunk(font, rLines, nWidth, nTabStop));
}

QFont FittingFont(QWidget *pBox, const QFont &rFont, const QStringList &rLines)
{
    qreal nWidth = 0, nTabStop = 0;
    if (!BoxRoom(pBox, nWidth, nTabStop))
        return rFont;
    return Shrunk(rFont, rLines, nWidth, nTabStop);
}

QFont FixedPitchFont(const QFont &rLike, const QFont &rPreferred)
{
    QFont font = rPreferred;
    // Where the preferred family is missing, the hint lets the font matcher
    // take another fixed-pitch family in its place.
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(font).fixedPitch())
    {
        // The family exists but is proportional, or the matcher found no
        // fixed-pitch family by the hint.
        for (const QString &rFamily : QFontDatabase::families())
        {
            if (QFontDatabase::isFixedPitch(rFamily))
            {
                font.setFamily(rFamily);
                break;
            }
        }
    }
    if (rLike.pointSizeF() > 0)
        font.setPointSizeF(rLike.pointSizeF());
    else
        font.setPixelSize(rLike.pixelSize());
    font.setWeight(rLike.weight());
    font.setItalic(rLike.italic());
    return font;
}

QFont FixedPitchFont(const QFont &rLike)
{
    return FixedPitchFont(rLike, QFontDatabase::systemFont(QFontDatabase::FixedFont));
}
