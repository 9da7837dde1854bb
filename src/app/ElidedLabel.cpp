#include "ElidedLabel.h"

#include "ShownText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

QString ElidedLabel::DisplayedText() const
{
    const QString whole = text();
    const QFontMetrics metrics = fontMetrics();
    const int room = contentsRect().width() - 2 * margin();
    if (metrics.horizontalAdvance(whole) <= room)
        return whole;
    const QString dots = QStringLiteral("...");
    // The longest beginning that fits with the dots after it.
    qsizetype low = 0;
    qsizetype high = whole.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(whole.left(mid) + dots) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    // A surrogate pair is not split.
    if (low > 0 && whole.at(low - 1).isHighSurrogate())
        --low;
    QString shown = whole.left(low);
    while (!shown.isEmpty() && shown.back().isSpace())
        shown.chop(1);
    return shown + dots;
}

QString ElidedLabel::ToolTipText() const
{
    if (!Elided())
        return toolTip();
    return toolTip().isEmpty() ? text() : text() + QLatin1Char('\n') + toolTip();
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()))) {
        QLabel::paintEvent(event);
        return;
    }
    // Measured once: the text as it fits tells whether it is elided at all.
    const QString shown = DisplayedText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                          shown, foregroundRole());
}

bool ElidedLabel::event(QEvent *event)
{
    // A plain label's tool tip is plain too: a name holding "<u>" is not markup.
    if (event->type() == QEvent::ToolTip && (Elided() || textFormat() == Qt::PlainText)) {
        const QString tip = ToolTipText();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
            textFormat() == Qt::PlainText ? ShownText::ToolTip(tip) : tip, this);
        return true;
    }
    return QLabel::event(event);
}
