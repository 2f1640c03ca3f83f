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

} // namespace

void FitBoxFont(QWidget *pBox, const QStringList &rLines)
{
    QAbstractScrollArea *pArea = qobject_cast<QAbstractScrollArea *>(pBox);
    QTextEdit *pEdit = qobject_cast<QTextEdit *>(pBox);
    QPlainTextEdit *pPlain = qobject_cast<QPlainTextEdit *>(pBox);
    if (!pArea || (!pEdit && !pPlain))
        return;
    pBox->ensurePolished();
    QTextDocument *pDoc = pEdit ? pEdit->document() : pPlain->document();
    qreal nTabStop = pEdit ? pEdit->tabStopDistance() : pPlain->tabStopDistance();
    // The viewport as the box lays it out, less the document's margins and a
    // pixel for rounding.
    int nViewport = pBox->width() - 2 * pArea->frameWidth();
    if (pArea->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        nViewport -= pArea->verticalScrollBar()->sizeHint().width();
    qreal nWidth = nViewport - 2 * pDoc->documentMargin() - 1;

    QFont font = pBox->font();
    if (LinesFit(font, rLines, nWidth, nTabStop))
        return;
    QString sCondensed = QFontInfo(font).family() + QStringLiteral(" Condensed");
    if (QFontDatabase::families().contains(sCondensed))
        font.setFamily(sCondensed);
    constexpr qreal kSmallest = 6.0, kStep = 0.5;
    while (!LinesFit(font, rLines, nWidth, nTabStop) && font.pointSizeF() - kStep >= kSmallest)
        font.setPointSizeF(font.pointSizeF() - kStep);
    pBox->setFont(font);
}
