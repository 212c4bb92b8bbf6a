/*
 * Asks for a scheme name in a modal box and hands back what the field holds. getText keeps the
 * dialog on its own stack, fills it through the setters and blocks in exec until accept or reject
 * ends the loop. Two gates guard the field: the event filter drops single key presses as they are
 * typed, and accept tests the whole text when OK is clicked. The duplicate test asks the panel, so
 * setPanel has to come before exec.
 */
#include "tvwall/CInputDialog.h"

#include "tvwall/CDecCofingPanel.h"
#include "ui/CMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

CInputDialog::CInputDialog(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("BoxDialog_CInputDialog"));
    resize(scaledPixels(243), scaledPixels(175));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(scaledPixels(10));
    // The top margin leaves the painted title band free.
    grid->setContentsMargins(scaledPixels(40), scaledPixels(60), scaledPixels(40), scaledPixels(20));

    m_lbPrompt = new QLabel(this);
    m_lbPrompt->setObjectName(QStringLiteral("lbPrompt"));
    m_lbPrompt->setMinimumHeight(scaledPixels(25));
    m_lbPrompt->setTextFormat(Qt::PlainText);
    m_lbPrompt->setTextInteractionFlags(Qt::NoTextInteraction);
    grid->addWidget(m_lbPrompt, 0, 0, 1, 2);

    m_leText = new QLineEdit(this);
    m_leText->setObjectName(QStringLiteral("leText"));
    m_leText->setMinimumHeight(scaledPixels(25));
    grid->addWidget(m_leText, 1, 0, 1, 2);

    m_btnOK = new QPushButton(tr("OK"), this);
    m_btnOK->setMinimumHeight(scaledPixels(25));
    m_btnOK->setObjectName(QStringLiteral("CommonToolButton"));
    // QDialog clicks the default button on Enter, so the key takes the same route through accept
    // as the mouse does.
    m_btnOK->setDefault(true);
    grid->addWidget(m_btnOK, 2, 0);
    m_btnCancel = new QPushButton(tr("Cancel"), this);
    m_btnCancel->setMinimumHeight(scaledPixels(25));
    m_btnCancel->setObjectName(QStringLiteral("CommonToolButton"));
    grid->addWidget(m_btnCancel, 2, 1);

    setWindowTitle(tr("New Scheme"));
    // The filter sees the field's events before the field does; that is how a key can be dropped
    // before it becomes text.
    m_leText->installEventFilter(this);
    connect(m_btnOK, &QPushButton::clicked, this, &CInputDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &CInputDialog::reject);
}

// A caller has to look at the flag, not the text: started with "Hall" and cancelled, this still
// returns "Hall". accepted may be null. The preset text is set directly, so it does not pass the
// key filter.
QString CInputDialog::getText(CDecCofingPanel *panel, const QString &title, const QString &label,
    QLineEdit::EchoMode mode, const QString &text, bool *accepted)
{
    CInputDialog dialog(panel);
    dialog.setPanel(panel);
    dialog.setWindowTitle(title);
    dialog.setPrompt(label);
    dialog.lineEdit()->setEchoMode(mode);
    dialog.lineEdit()->setText(text);
    dialog.centreOnScreen();
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (accepted)
        *accepted = ok;
    return dialog.lineEdit()->text();
}

void CInputDialog::setPrompt(const QString &label)
{
    m_lbPrompt->setText(label);
}

bool CInputDialog::isRefusedKey(int key)
{
    switch (key) {
    case Qt::Key_QuoteDbl:
    case Qt::Key_Asterisk:
    case Qt::Key_Slash:
    case Qt::Key_Colon:
    case Qt::Key_Less:
    case Qt::Key_Greater:
    case Qt::Key_Question:
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return true;
    default:
        return false;
    }
}

// Both early returns skip QDialog::accept, so exec keeps running and the user can correct the name
// in place. Blanks are not trimmed, so a single space counts as a name. Without a panel the
// duplicate test is left out.
void CInputDialog::accept()
{
    const QString text = m_leText->text();
    if (text.isEmpty()) {
        CMessageBox::warning(this, tr("Prompt"), tr("Scheme name can't be empty"), tr("OK"));
        return;
    }
    if (m_panel && m_panel->hasSchemeName(text)) {
        CMessageBox::warning(this, tr("Prompt"), tr("Scheme name has existing"), tr("OK"));
        return;
    }
    QDialog::accept();
}

bool CInputDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_leText && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isRefusedKey(key->key()))
            return true;
        // A key whose code is not the character it types (another layout).
        const QString typed = key->text();
        // Arrow keys carry no text and Ctrl+V carries a control character, so neither matches and
        // both reach the field.
        if (typed.size() == 1 && QStringLiteral("\"*/:<>?\\|").contains(typed.at(0)))
            return true;
    }
    return CBoxDialog::eventFilter(watched, event);
}
