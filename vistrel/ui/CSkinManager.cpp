/*
 * Keeps one process-wide skin state that loadSkin fills and the colour, path and style sheet
 * functions read. loadSkin reads the theme's names as text, then derives the indexed colours from
 * them; skinNamedColor and applySkinPath go back to the text. skinStyleSheet needs the image
 * folder, so loadSkin has to run before it. The icon functions at the end use none of this state
 * and keep their pictures in QPixmapCache.
 */
#include "CSkinManager.h"

#include "core/CMainIni.h"
#include "core/VistrelLog.h"
#include "platform/CAppFolder.h"
#include "platform/CXmlLoader.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

#include <tinyxml.h>

namespace {

const QColor kFallback(0, 0, 128);

// The colour table in the order loadSkin fills it: a name that is missing or
// not accepted keeps the colour of the row before it.
const struct
{
    // The key skinColor looks up, not the row's position. Row order decides who inherits:
    // #PlayBackTimeBack (13) comes after #TVWallSceneBack (35), so without a value of its own it
    // takes that colour.
    int index;
    const char *name;
} kColorRows[] = {
    { 0, "#StaticText" },
    { 2, "#ButtonText" },
    { 9, "#TitleBackBegin" },
    { 10, "#TitleBackEnd" },
    { 11, "#MainTitleBackBegin" },
    { 12, "#MainTitleBackEnd" },
    { 24, "#LoginBack" },
    { 25, "#VideoWidgetSelected" },
    { 26, "#VideoWidgetUnSelected" },
    { 3, "#Border" },
    { 4, "#DarkBorder" },
    { 5, "#TitleTextColor" },
    { 15, "#RecordMannal" },
    { 19, "#RecordKey" },
    { 20, "#RecordCustom" },
    { 16, "#RecordRegular" },
    { 17, "#RecordMotion" },
    { 18, "#RecordIOAlarm" },
    { 21, "#LoginTitleBackBegin" },
    { 22, "#LoginTitleBackEnd" },
    { 23, "#LoginTitlePartBack" },
    { 14, "#RecordPanWeekDaytTimeBack" },
    { 27, "#WizardBack" },
    { 28, "#MainBack" },
    { 29, "#BoxDialogTitleBackBegin" },
    { 30, "#BoxDialogTitleBackEnd" },
    { 31, "#BoxDialogTitlePartBack" },
    { 32, "#BoxDialogBack" },
    { 33, "#BoxDialogTitleText" },
    { 34, "#MessageBoxBack" },
    { 35, "#TVWallSceneBack" },
    { 13, "#PlayBackTimeBack" },
    { 36, "#MotionDetectAreaBack" },
    { 37, "#FancyMessageBoxTitleTextColor" },
    { 38, "#FancyMessageBoxTitleBackBegin" },
    { 39, "#FancyMessageBoxTitleBackEnd" },
};

// names holds values as written in the file, colors only the parsed rows of kColorRows. A name
// outside that table is parsed at each skinNamedColor call.
struct SkinState
{
    QMap<QString, QString> names; // ascending by name
    QHash<int, QColor> colors;
    QString folder;
};

SkinState &state()
{
    // Built at the first call, so static initialisers elsewhere can use it in any order.
    static SkinState s;
    return s;
}

QString scaleSuffix(int level)
{
    switch (level) {
    case 1:
        return QStringLiteral("_1.25");
    case 2:
        return QStringLiteral("_1.5");
    case 3:
        return QStringLiteral("_1.75");
    case 4:
        return QStringLiteral("_2.0");
    default:
        // Any level outside 1 to 4 means the unsuffixed folder, while level 2 gives "default_1.5".
        return QString();
    }
}

// The "Color" element: the root's first child of that name, else the first
// top-level sibling of that name after the root.
const TiXmlElement *colorElement(const TiXmlDocument &doc)
{
    const TiXmlElement *root = doc.RootElement();
    if (!root)
        return nullptr;
    if (const TiXmlElement *color = root->FirstChildElement("Color"))
        return color;
    // TinyXML accepts several top-level elements, so a colour list standing beside the root is
    // found too.
    return root->NextSiblingElement("Color");
}

// A hexadecimal pair; a pair that is not one reads as 0.
int hexPair(const QString &text, int from)
{
    bool ok = false;
    // For "#1A2B3C" and from 3 the pair is "2B", which is 43.
    const int value = text.mid(from, 2).toInt(&ok, 16);
    return ok ? value : 0;
}

// Grey with alpha kept, for disabled icons.
QImage greyed(const QImage &source)
{
    // The loop treats a scan line as an array of QRgb, which needs 32-bit pixels; the
    // non-premultiplied format also lets the colour change without regard to alpha.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // qGray weighs the channels, so pure red (255, 0, 0) becomes 87, not 85.
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return image;
}

// Box blur of the alpha channel, three passes each way (close to a Gaussian).
QImage blurredAlpha(const QImage &source, int radius)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (radius <= 0)
        return image;
    const int w = image.width();
    const int h = image.height();
    std::vector<int> alpha(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[static_cast<size_t>(y * w + x)] = qAlpha(line[x]);
    }
    std::vector<int> tmp(alpha.size());
    const int span = 2 * radius + 1;
    // Each pass blurs along the rows from alpha into tmp, then along the columns from tmp back
    // into alpha, so the result is in alpha again when the next pass starts.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                // Positions beyond the edge repeat the border pixel, so the divisor stays span
                // everywhere.
                for (int k = -radius; k <= radius; ++k)
                    sum += alpha[static_cast<size_t>(y * w + std::clamp(x + k, 0, w - 1))];
                // Rounds down: a lone 255 with radius 1 gives 255 / 3 = 85 here, and 85 / 3 = 28
                // after the column step.
                tmp[static_cast<size_t>(y * w + x)] = sum / span;
            }
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += tmp[static_cast<size_t>(std::clamp(y + k, 0, h - 1) * w + x)];
                alpha[static_cast<size_t>(y * w + x)] = sum / span;
            }
        }
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = alpha[static_cast<size_t>(y * w + x)];
            // Premultiplied channels may not exceed alpha, and equal ones are a valid white. Only
            // the alpha matters to the caller, which recolours the image.
            line[x] = qRgba(a, a, a, a);
        }
    }
    return out;
}

} // namespace

void loadSkin()
{
    SkinState &s = state();
    const QString appFolder = CAppFolder::Path();
    s.folder = appFolder + QStringLiteral("/skin/") + CMainIni::getTheme();

    TiXmlDocument doc;
    const QString path = s.folder + QStringLiteral("/skin.xml");
    QString refusal;
    if (!CXmlLoader::LoadFile(&doc, path, CXmlLoader::TinyXmlWritten, &refusal, TIXML_DEFAULT_ENCODING)) {
        // A theme without a skin.xml is passed over silently; only a file that exists but cannot
        // be loaded is logged.
        if (QFile::exists(path))
            qCWarning(lcVistrelUi) << "skin" << path << "not loaded:" << refusal;
        return;
    }
    s.folder = QStringLiteral("%1/skin/%2%3")
                   .arg(appFolder, QStringLiteral("default"), scaleSuffix(CMainIni::getZoomMultiple()));

    const TiXmlElement *colorList = colorElement(doc);
    // The image folder has already moved to the default skin here, while the colours stay as they
    // were.
    if (!colorList)
        return;
    // Entries add to the names already held, and a repeated name takes the last value. Names from
    // an earlier load stay unless resetSkin ran in between.
    for (const TiXmlElement *e = colorList->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char *name = e->Attribute("name");
        const char *value = e->Attribute("value");
        if (name && value)
            s.names.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    }

    // Invalid until a row has an accepted value, so rows before that one store an invalid colour
    // and skinColor answers with the fallback.
    QColor working;
    for (const auto &row : kColorRows) {
        // A missing name looks up as an empty string, which parseSkinColor ignores; that is how
        // working carries over from the row before.
        parseSkinColor(s.names.value(QLatin1String(row.name)), &working);
        s.colors.insert(row.index, working);
    }
}

QColor skinColor(int index)
{
    // An unknown index yields a default QColor, which is invalid, so one test covers both missing
    // and invalid entries.
    const QColor color = state().colors.value(index);
    return color.isValid() ? color : kFallback;
}

QColor skinNamedColor(const QString &name, const QColor &fallback)
{
    QColor color = fallback;
    const auto it = state().names.constFind(name);
    if (it != state().names.constEnd()) {
        // Starts invalid, so text that parseSkinColor does not accept leaves the fallback in
        // place.
        QColor parsed;
        parseSkinColor(it.value(), &parsed);
        if (parsed.isValid())
            color = parsed;
    }
    return color;
}

QColor dialogTitleColor()
{
    return skinColor(SkinTitleTextColor);
}

QString skinPath()
{
    return state().folder;
}

void applySkinPath(QString &styleSheet)
{
    const SkinState &s = state();
    // Without names the alternation would be empty and match at places holding no name at all.
    if (!s.names.isEmpty()) {
        // One pass, longest name first at each place, whole names only: a
        // name followed by another name character is a different name.
        QStringList names = s.names.keys();
        // The expression tries alternatives from left to right, so the order of this list is what
        // makes the longest name win.
        std::stable_sort(
            names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        QStringList alternatives;
        for (const QString &name : names)
            alternatives.append(QRegularExpression::escape(name));
        // The names come from a file, hence the escaping: a dot or bracket in one must match
        // literally.
        const QRegularExpression pattern(
            QStringLiteral("(?:%1)(?![A-Za-z0-9_])").arg(alternatives.join(QLatin1Char('|'))));
        QString out;
        out.reserve(styleSheet.size());
        qsizetype last = 0;
        QRegularExpressionMatchIterator it = pattern.globalMatch(styleSheet);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            // Copies the text between matches. In "color:#Border;" the match covers 6 to 13, so
            // "color:" is copied, then the value, and ";" follows after the loop. Inserted values
            // are not searched again.
            out += QStringView(styleSheet).mid(last, match.capturedStart() - last);
            out += s.names.value(match.captured());
            last = match.capturedEnd();
        }
        out += QStringView(styleSheet).mid(last);
        styleSheet = out;
    }
    styleSheet.replace(QStringLiteral("@skinpath"), s.folder);
}

QString skinStyleSheet()
{
    QFile file(skinPath() + QStringLiteral("/style.ss"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    QString text = QString::fromLatin1(bytes);
    applySkinPath(text);
    return text;
}

void parseSkinColor(const QString &value, QColor *color)
{
    if (!color || value.isEmpty())
        return;
    const QString text = value.trimmed();
    // Only the seven-character form counts: "#fff" falls through and changes nothing. A bad pair
    // reads as 0, so "#12GG34" becomes (18, 0, 52).
    if (text.startsWith(QLatin1Char('#')) && text.size() == 7) {
        *color = QColor(hexPair(text, 1), hexPair(text, 3), hexPair(text, 5), 255);
        return;
    }
    if (text.left(3).toLower() == QLatin1String("rgb")) {
        QString body = text;
        body.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        const QStringList parts = body.mid(3).split(QLatin1Char(','));
        // "rgba(1,2,3,4)" also passes the prefix test but splits into four parts and is rejected
        // here.
        if (parts.size() != 3)
            return;
        int rgb[3];
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            const int v = parts.at(i).trimmed().toInt(&ok);
            rgb[i] = ok ? v : 0;
        }
        // Unlike text of the wrong form, a component out of range overwrites *color with an
        // invalid one. In loadSkin the following rows inherit that until one has an accepted
        // value.
        if (rgb[0] > 255 || rgb[1] > 255 || rgb[2] > 255 || rgb[0] < 0 || rgb[1] < 0 || rgb[2] < 0)
            *color = QColor();
        else
            *color = QColor(rgb[0], rgb[1], rgb[2], 255);
    }
}

QIcon iconFromResources(const QString &name)
{
    const QString primary = QStringLiteral(":/Resources/images/") + name;
    if (QFile::exists(primary))
        return QIcon(primary);
    const QString secondary = QStringLiteral(":/Resources/images/win/") + name;
    if (QFile::exists(secondary))
        return QIcon(secondary);
    return QIcon();
}

QIcon emptyIcon()
{
    return QIcon(QStringLiteral(":/Resources/images/empty.png"));
}

QPixmap shadowedIconPixmap(
    const QIcon &icon, const QSize &size, QIcon::Mode mode, int radius, const QColor &color, const QPoint &offset)
{
    const int r = std::max(0, radius);
    const QString cacheKey
        = QStringLiteral("icon %0 %1 %2").arg(icon.cacheKey()).arg(static_cast<int>(mode)).arg(size.height());
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached))
        return cached;
    QPixmap pixmap = icon.pixmap(size);
    // Sized from the pixmap actually returned, since an icon may deliver a smaller one than asked
    // for.
    cached = QPixmap(pixmap.size() + QSize(2 * r, 2 * r));
    cached.fill(Qt::transparent);
    if (mode == QIcon::Disabled)
        pixmap = QPixmap::fromImage(greyed(pixmap.toImage()));

    QImage shadow(pixmap.width() + 2 * r, pixmap.height() + 2 * r + 1, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        // The inner scope ends this painter before shadow is replaced by its blurred copy.
        QPainter p(&shadow);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawPixmap(r, r, pixmap);
    }
    shadow = blurredAlpha(shadow, r);
    {
        QPainter p(&shadow);
        // SourceIn keeps the blurred alpha and takes the colour from the fill. An opaque colour is
        // unchanged by the second fill; a translucent one is thinned twice, so alpha 128 leaves
        // about a quarter.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shadow.rect(), color);
        p.fillRect(shadow.rect(), color);
    }
    QPainter p(&cached);
    // The shadow goes first so that the icon lies on top. It is one row taller than the target and
    // is scaled to fit.
    p.drawImage(cached.rect(), shadow);
    p.drawPixmap(QPoint(r, r) + offset, pixmap);
    // Painting must end before the pixmap is copied into the cache and returned.
    p.end();
    QPixmapCache::insert(cacheKey, cached);
    return cached;
}

void tintedIcon(const QIcon &icon, const QRect &rect, QPainter *painter, QIcon::Mode mode, int radius,
    const QColor &color, const QPoint &offset)
{
    if (!painter || icon.isNull() || rect.isEmpty())
        return;
    // The picture is 2 * radius larger than the icon and is scaled into rect: with a 32 pixel rect
    // and radius 4, 40 pixels shrink to 32 and the icon to about 26.
    painter->drawPixmap(rect, shadowedIconPixmap(icon, rect.size(), mode, radius, color, offset));
}

void resetSkin()
{
    // Pictures already in QPixmapCache are not dropped.
    SkinState &s = state();
    s.names.clear();
    s.colors.clear();
    s.folder.clear();
}
