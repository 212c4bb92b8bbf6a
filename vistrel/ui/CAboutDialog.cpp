/*
 * Builds the whole dialog once, in build, from a version record that is either passed in or taken
 * from CAppVersionInfo. build makes the rows, fills them, hides the empty ones and only then
 * settles the width, because hidden rows must not count and the close button is placed by the
 * final width. What remains for the event handlers is to paint the title band and to cut the
 * window shape again on a resize.
 */
#include "CAboutDialog.h"

#include "BoxDialogPainting.h"
#include "CSkinManager.h"
#include "CWindowDragger.h"
#include "CWindowPlacement.h"
#include "HttpLinkText.h"
#include "ScaledPixels.h"
#include "core/CAppVersionInfo.h"
#include "core/CMainIni.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSpacerItem>
#include <QToolButton>

CAboutDialog::CAboutDialog(QWidget *parent)
    : CAboutDialog(CAppVersionInfo::Instance()->versionInfo(), parent)
{ }

CAboutDialog::CAboutDialog(const AppVersionRecord &info, QWidget *parent)
    : QDialog(parent, (Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint)
{
    setObjectName(QStringLiteral("BoxDialog_CAboutDialog"));
    build(info);
    // Its show handling does nothing, so the dialog base does not place it.
    CWindowPlacement::install(this);
}

void CAboutDialog::build(const AppVersionRecord &info)
{
    auto *grid = new QGridLayout(this);
    grid->setSpacing(10);
    auto *logoRow = new QHBoxLayout;
    logoRow->setSpacing(6);
    logoRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("labelLogo"));
    logo->setAlignment(Qt::AlignCenter);
    logo->setMinimumHeight(80);
    logoRow->addWidget(logo);
    logoRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(logoRow, 0, 0, 1, 2);

    struct Row
    {
        const char *tagName;
        QString tag;
        const char *valueName;
    };
    const Row rows[] = { { "label", tr("Name:"), "labelName" }, { "labelVersionTag", tr("Version:"), "labelVersion" },
        { "labelReleaseDateTag", tr("Release Date:"), "labelReleaseDate" },
        { "labelEmailTag", tr("Email:"), "labelEmail" }, { "labelHomePageTag", tr("HomePage:"), "labelHomePage" },
        { "labelTechTag", tr("Tech Support:"), "labelTech" } };
    // The array sizes and the loop bound must match rows. Rows are addressed by number further
    // down, so one added in the middle shifts those numbers.
    QLabel *tags[6] = {};
    QLabel *values[6] = {};
    for (int i = 0; i < 6; ++i) {
        tags[i] = new QLabel(rows[i].tag, this);
        tags[i]->setObjectName(QLatin1String(rows[i].tagName));
        values[i] = new QLabel(this);
        values[i]->setObjectName(QLatin1String(rows[i].valueName));
        values[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        values[i]->setAlignment(Qt::AlignCenter);
        // Texts from a file are plain unless a row says otherwise.
        values[i]->setTextFormat(Qt::PlainText);
        grid->addWidget(tags[i], i + 1, 0);
        grid->addWidget(values[i], i + 1, 1);
    }
    // The last row gets no value, and the loop that shows and hides rows stops before it, so it
    // stays hidden.
    tags[5]->hide();
    values[5]->hide();

    // At a scale of 1.5 the box is 474 by 448, since 299 * 1.5 = 448.5 loses its fraction.
    const float scale = CMainIni::getScale();
    setFixedSize(static_cast<int>(316 * scale), static_cast<int>(299 * scale));
    logo->setFixedSize(scaledPixels(80), scaledPixels(80));
    grid->setContentsMargins(scaledPixels(40), scaledPixels(45), scaledPixels(40), scaledPixels(20));

    values[0]->setText(info.appName);
    setWindowTitle(QApplication::applicationName());
    // A missing picture leaves the label empty at its fixed size, so the layout does not move.
    const QPixmap picture(skinPath() + QStringLiteral("/icons/vistrel.png"));
    if (!picture.isNull())
        logo->setPixmap(picture.scaled(logo->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    values[1]->setText(info.versionText);
    values[2]->setText(info.releaseDate.isValid() ? info.releaseDate.toString(QStringLiteral("yyyyMMdd")) : QString());
    values[3]->setText(info.email);
    values[3]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    values[4]->setTextFormat(Qt::RichText);
    values[4]->setOpenExternalLinks(true);
    values[4]->setText(httpLinkText(info.homepage, info.homepage));
    for (int i = 1; i <= 4; ++i) {
        // For the home page the record is tested, as the label holds the output of httpLinkText
        // and not the bare value. Row 0, the name, is not tested and shows even when empty.
        const bool shown = !(i == 4 ? info.homepage : values[i]->text()).isEmpty();
        tags[i]->setVisible(shown);
        values[i]->setVisible(shown);
    }
    // The box keeps its width unless a value (a long e-mail address or name,
    // a larger font) would be cut: then it grows to show it whole.
    const int needed = grid->totalMinimumSize().width();
    if (needed > width())
        setFixedWidth(needed);

    // The button lies outside the grid and is placed once, by the width settled above. Being 20
    // wide and starting 25 from the right edge, it leaves a gap of 5, before scaling.
    m_close = new QToolButton(this);
    m_close->setFixedSize(scaledPixels(20), scaledPixels(20));
    m_close->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/sys_cls.png")));
    m_close->setObjectName(QStringLiteral("SysClose"));
    m_close->setToolTip(tr("Close"));
    m_close->move(width() - scaledPixels(25), (CMainIni::getBoxDialogTitleHeight() - scaledPixels(20)) / 2);
    connect(m_close, &QToolButton::clicked, this, &CAboutDialog::onBtnClose);

    new CWindowDragger(this);
}

// Looks up by the object names given in build, such as labelEmail; a name that no label has gives
// null.
QLabel *CAboutDialog::valueLabel(const char *objectName) const
{
    return findChild<QLabel *>(QLatin1String(objectName));
}

void CAboutDialog::onBtnClose()
{
    close();
}

void CAboutDialog::paintEvent(QPaintEvent *event)
{
    {
        // The painter lives in its own block so that it has ended before the base class handles
        // the event.
        QPainter painter(this);
        // Unlike the other box dialogs, the gradient's height is not scaled.
        paintBoxDialogTitle(painter, width(), 65, windowTitle());
    }
    QDialog::paintEvent(event);
}

void CAboutDialog::resizeEvent(QResizeEvent *event)
{
    // A mask fits one size only: without a new one, a widened box would be cut off at its old
    // edge.
    setMask(roundedWindowMask(size(), CMainIni::getBoxDialogTitleArcR()));
    QDialog::resizeEvent(event);
}

void CAboutDialog::showEvent(QShowEvent *) { }
