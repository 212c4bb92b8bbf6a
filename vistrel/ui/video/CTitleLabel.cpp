#include "CTitleLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {

// Where the channel part of a title begins ("_CH01", "_CH01 (Offline)").
int channelPart(const QString &title)
{
    return title.lastIndexOf(QLatin1String("_CH"));
}

// The device name cut to `room` around an ellipsis, keeping at least a
// character of each end (bothEnds) or only its last character; empty when
// that does not fit.
QString cutName(const QString &name, const QFontMetrics &metrics, int room, bool bothEnds)
{
    const QString ellipsis(QChar(0x2026));
    if (name.isEmpty())
        return QString();
    if (!bothEnds) {
        const QString end = ellipsis + name.right(name.back().isLowSurrogate() ? 2 : 1);
        return metrics.horizontalAdvance(end) <= room ? end : QString();
    }
    for (int keep = name.size() - 1; keep >= 2; --keep) {
        int left = (keep + 1) / 2;
        int right = keep - left;
        // A character outside the basic plane stays whole.
        if (name.at(left - 1).isHighSurrogate())
            --left;
        if (name.at(name.size() - right).isLowSurrogate())
            --right;
        if (left < 1 || right < 1)
            continue;
        const QString cut = name.left(left) + ellipsis + name.right(right);
        if (metrics.horizontalAdvance(cut) <= room)
            return cut;
    }
    return QString();
}

} // namespace

CTitleLabel::CTitleLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QString CTitleLabel::fitted(const QString &title, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(title) <= width)
        return title;
    const int cut = channelPart(title);
    // A mark (" (Video Lost)", " (Offline)") says what befell the window,
    // which its picture says too: the name and the channel come first, and
    // the mark's word gives up its room, then the mark.
    const int markAt = cut > 0 ? title.indexOf(QLatin1String(" ("), cut) : -1;
    if (markAt > 0 && title.endsWith(QLatin1Char(')'))) {
        const QString name = title.left(cut);
        const QString word = title.mid(markAt + 2, title.size() - markAt - 3);
        const QString channels[]
            = { title.mid(cut, markAt - cut), QLatin1Char('_') + title.mid(cut + 3, markAt - cut - 3) };
        for (const QString &channel : channels) {
            const QString whole = name + channel + QLatin1String(" (") + word + QLatin1Char(')');
            if (metrics.horizontalAdvance(whole) <= width)
                return whole;
        }
        const QString head = name + channels[1] + QLatin1String(" (");
        for (int keep = word.size() - 1; keep >= 1; --keep) {
            if (word.at(keep - 1).isHighSurrogate())
                continue;
            const QString shortened = head + word.left(keep) + QChar(0x2026) + QLatin1Char(')');
            if (metrics.horizontalAdvance(shortened) <= width)
                return shortened;
        }
        return fitted(title.left(markAt), metrics, width);
    }
    if (cut > 0) {
        const QString name = title.left(cut);
        // "_CH01", then the number alone ("_01") where the name needs the
        // room; both ends of the name before its end alone.
        const QString channels[] = { title.mid(cut), QLatin1Char('_') + title.mid(cut + 3) };
        for (const bool bothEnds : { true, false }) {
            for (const QString &channel : channels) {
                const QString shortName = cutName(name, metrics, width - metrics.horizontalAdvance(channel), bothEnds);
                if (!shortName.isEmpty())
                    return shortName + channel;
            }
        }
    }
    return metrics.elidedText(title, Qt::ElideLeft, width);
}

QString CTitleLabel::shownText() const
{
    return fitted(text(), fontMetrics(), contentsRect().width());
}

QSize CTitleLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void CTitleLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(
        &painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
}
