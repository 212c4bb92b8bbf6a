/*
 * Joins a line edit and a clear button into one filter field. The button is a child of the editor
 * and not in the layout, so the code reserves a text margin for it and places it by hand on each
 * resize. Two signals of the editor drive the rest: textChanged decides whether the button fades,
 * and textEdited passes the operator's typing on as filterChanged.
 */
#include "FilterWidget.h"

#include "CSkinManager.h"
#include "HintLineEdit.h"
#include "IconButton.h"
#include "ScaledPixels.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QStyle>

FilterWidget::FilterWidget(QWidget *parent, bool noSpacer)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FileterWidget"));
    m_editor = new HintLineEdit(this);
    m_editor->setPlaceholderText(tr("Filter"));
    m_button = new IconButton(m_editor);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!noSpacer)
        layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(m_editor);

    const float s = CMainIni::getScale();
    // At a scale of 1.5 the box is 24 + 6 = 30 wide and 24 + 2 = 26 high.
    int boxWidth = static_cast<int>(16 * s) + 6;
    const int boxHeight = static_cast<int>(16 * s) + 2;
    if (QApplication::style()->inherits("OxygenStyle"))
        boxWidth = std::max(boxWidth, scaledPixels(24));
    m_button->resize(boxWidth, boxHeight);
    const bool leftToRight = layoutDirection() == Qt::LeftToRight;
    // The margin keeps typed text from running under the button, and placeButton later reads the
    // button's width back from it.
    QMargins margins = m_editor->textMargins();
    if (leftToRight)
        margins.setRight(boxWidth);
    else
        margins.setLeft(boxWidth);
    m_editor->setTextMargins(margins);

    // The icon is looked up in steps: the theme's location bar icon, then its plain edit-clear,
    // then the bundled picture.
    const QIcon fallback
        = QIcon::fromTheme(QStringLiteral("edit-clear"), iconFromResources(QStringLiteral("cleartext.png")));
    m_button->setIcon(QIcon::fromTheme(
        leftToRight ? QStringLiteral("edit-clear-locationbar-rtl") : QStringLiteral("edit-clear-locationbar-ltr"),
        fallback));
    m_button->setIconSize(QSize(scaledPixels(16), scaledPixels(16)));
    m_button->setToolTip(tr("Clear text"));
    connect(m_button, &IconButton::clicked, this, &FilterWidget::reset);
    connect(m_editor, &QLineEdit::textChanged, this, &FilterWidget::checkButton);
    connect(m_editor, &QLineEdit::textEdited, this, &FilterWidget::filterChanged);
}

QString FilterWidget::text() const
{
    return m_editor->text();
}

void FilterWidget::setText(const QString &text)
{
    m_editor->setText(text);
}

// The base method is not virtual, so a call through a QWidget pointer would size the box but not
// the editor.
void FilterWidget::setFixedHeight(int height)
{
    QWidget::setFixedHeight(height);
    m_editor->setFixedHeight(height);
}

bool FilterWidget::clickOnlyFocus() const
{
    return m_editor->clickOnlyFocus();
}

void FilterWidget::setClickOnlyFocus(bool on)
{
    m_editor->setClickOnlyFocus(on);
}

void FilterWidget::reset()
{
    if (m_editor->text().isEmpty())
        return;
    // Clearing by code emits textChanged but not textEdited, so filterChanged has to be emitted
    // here by hand.
    m_editor->clear();
    Q_EMIT filterChanged(QString());
}

void FilterWidget::checkButton(const QString &text)
{
    // Fades only when the text starts from or becomes empty: going from "a" to "ab" starts no
    // animation.
    if (m_previousText.isEmpty() || text.isEmpty())
        m_button->fadeTo(!m_editor->text().isEmpty());
    m_previousText = text;
}

void FilterWidget::placeButton()
{
    const QMargins margins = m_editor->textMargins();
    const QRect r = m_editor->rect();
    if (layoutDirection() == Qt::LeftToRight) {
        // With a right margin of 30 in an editor 200 wide the button is 34 wide and starts at x =
        // 166.
        const int side = margins.right() + 4;
        m_button->setGeometry(r.width() - side, 0, side, r.height());
    } else {
        m_button->setGeometry(0, 0, margins.left() + 4, r.height());
    }
}

void FilterWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

void FilterWidget::showEvent(QShowEvent *event)
{
    // This runs at every show, so receivers can get the same text again.
    Q_EMIT filterChanged(m_editor->text());
    QWidget::showEvent(event);
}
