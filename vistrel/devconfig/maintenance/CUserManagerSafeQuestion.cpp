/*
 * Lets the operator choose two security questions with answers and, where the device has the
 * ability, a contact and a way to get a verification code. onUpdateConfig() loads the widgets from
 * m_record, and the combo slots refill the dependent fields from that same record. onSaveConfig()
 * checks the input, writes it into m_record and passes it on through the base class. The widgets
 * hold the edits until then, so m_record keeps the stored values that the slots compare with.
 * m_verify and m_chinese decide which contact fields count.
 */
#include "CUserManagerSafeQuestion.h"

#include "core/CMainIni.h"
#include "core/VistrelLog.h"
#include "devconfig/kit/TextDigest.h"
#include "ui/BoxDialogPainting.h"
#include "ui/CBoxDialogDragger.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstring>

// Builds the window and connects it, but the questions and stored values come later with
// onUpdateConfig(). Until then the two question combos are empty.
CUserManagerSafeQuestion::CUserManagerSafeQuestion(QWidget *parent)
    : CConfigPageBase(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_dragger = new CBoxDialogDragger(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(scaledPixels(20), scaledPixels(60), scaledPixels(20), scaledPixels(40));
    auto *lead = new QLabel(tr("Please set security questiones to reset your password later"), this);
    lead->setObjectName(QStringLiteral("label"));
    outer->addWidget(lead);

    auto *questions = new QGroupBox(tr("SafeQuestion"), this);
    questions->setObjectName(QStringLiteral("groupBox"));
    auto *grid = new QGridLayout(questions);
    grid->setSpacing(scaledPixels(10));
    auto label = [questions, grid](int row, const char *name, const QString &text) {
        auto *l = new QLabel(text, questions);
        l->setObjectName(QLatin1String(name));
        l->setFixedHeight(scaledPixels(22));
        // The first label's fixed width of 80 gives the label column at least that width; the
        // other labels fix their height alone.
        if (row == 0)
            l->setFixedSize(scaledPixels(80), scaledPixels(22));
        grid->addWidget(l, row, 0);
    };
    auto combo = [questions, grid](int row, const char *name) {
        auto *c = new QComboBox(questions);
        c->setObjectName(QLatin1String(name));
        c->setFixedHeight(scaledPixels(22));
        grid->addWidget(c, row, 1);
        return c;
    };
    auto secret = [questions, grid](int row, const char *name) {
        auto *e = new QLineEdit(questions);
        e->setObjectName(QLatin1String(name));
        e->setFixedHeight(scaledPixels(22));
        grid->addWidget(e, row, 1);
        return e;
    };
    label(0, "label_2", tr("Question"));
    m_comboBoxQuestion1 = combo(0, "comboBoxQuestion1");
    label(1, "label_4", tr("Answer"));
    m_lineEditAnswer1 = secret(1, "lineEditAnswer1");
    label(2, "label_6", tr("Confirm"));
    m_lineEditConfirm1 = secret(2, "lineEditConfirm1");
    label(3, "label_3", tr("Question"));
    m_comboBoxQuestion2 = combo(3, "comboBoxQuestion2");
    label(4, "label_5", tr("Answer"));
    m_lineEditAnswer2 = secret(4, "lineEditAnswer2");
    label(5, "label_7", tr("Confirm"));
    m_lineEditConfirm2 = secret(5, "lineEditConfirm2");
    outer->addWidget(questions);

    m_groupBoxContact = new QGroupBox(tr("My contact information"), this);
    m_groupBoxContact->setObjectName(QStringLiteral("groupBoxContact"));
    auto *contact = new QHBoxLayout(m_groupBoxContact);
    m_comboBoxContact = new QComboBox(m_groupBoxContact);
    m_comboBoxContact->setObjectName(QStringLiteral("comboBoxContact"));
    // 80 wide by design, wider where its text needs it.
    m_comboBoxContact->setMinimumWidth(scaledPixels(80));
    m_comboBoxContact->setFixedHeight(scaledPixels(22));
    m_lineEditContent = new QLineEdit(m_groupBoxContact);
    m_lineEditContent->setObjectName(QStringLiteral("lineEditContent"));
    m_lineEditContent->setFixedHeight(scaledPixels(22));
    contact->addWidget(m_comboBoxContact);
    contact->addWidget(m_lineEditContent);
    outer->addWidget(m_groupBoxContact);

    m_groupBoxVerify = new QGroupBox(tr("Reset password by verification code"), this);
    m_groupBoxVerify->setObjectName(QStringLiteral("groupBoxVerify"));
    auto *verify = new QVBoxLayout(m_groupBoxVerify);
    m_radioButtonApp = new QRadioButton(tr("Get a verification code directly using your mobile app"), m_groupBoxVerify);
    m_radioButtonApp->setObjectName(QStringLiteral("radioButtonApp"));
    m_radioButtonContact = new QRadioButton(
        tr("The verification code is sent directly to the reserved contact information"), m_groupBoxVerify);
    m_radioButtonContact->setObjectName(QStringLiteral("radioButtonContact"));
    verify->addWidget(m_radioButtonApp);
    verify->addWidget(m_radioButtonContact);
    outer->addWidget(m_groupBoxVerify);

    auto *advice = new QLabel(
        tr("Recommends you write down your questions and answers and store it in a secure location"), this);
    advice->setObjectName(QStringLiteral("label_8"));
    advice->setWordWrap(true);
    outer->addWidget(advice);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(10));
    buttons->addStretch();
    m_btnOK = new QPushButton(tr("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnCancel = new QPushButton(tr("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : { m_btnOK, m_btnCancel }) {
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(m_btnOK, &QPushButton::clicked, this, &CUserManagerSafeQuestion::on_btnOK_clicked);
    connect(m_btnCancel, &QPushButton::clicked, this, &CUserManagerSafeQuestion::on_btnCancel_clicked);
    // Replaces the names given above with one shared name. The connections were made by pointer,
    // so the rename does not disturb them.
    m_btnOK->setObjectName(QStringLiteral("CommonToolButton"));
    m_btnCancel->setObjectName(QStringLiteral("CommonToolButton"));

    setWindowTitle(tr("Safe Qustion"));
    setWindowIcon(QIcon(skinPath() + QStringLiteral("/icons/vistrel.png")));
    // Holds until the first accepted onUpdateConfig(), which sets a fixed size of its own, 630
    // wide.
    setFixedWidth(scaledPixels(700));
    setConfigBuffer(kConfigId, &m_record, kLength);
    // Read once, at construction. It fixes the meaning of the contact positions: with it set, item
    // 0 is the phone and item 1 the email; otherwise item 0 is the email. Code that looks at the
    // index must look at m_chinese too.
    m_chinese = CMainIni::getLanguage() == QLatin1String("SimpChinese");
    if (m_chinese)
        m_comboBoxContact->addItems({ tr("PhoneNum"), tr("SafeEmail") });
    else
        m_comboBoxContact->addItem(tr("SafeEmail"));

    // Connected after the contact items were added. The first added item becomes current, and with
    // the connection in place that would run the slot, which reads m_record.
    connect(m_comboBoxContact, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CUserManagerSafeQuestion::on_comboBoxContact_currentIndexChanged);
    connect(m_comboBoxQuestion1, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CUserManagerSafeQuestion::on_comboBoxQuestion1_currentIndexChanged);
    connect(m_comboBoxQuestion2, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CUserManagerSafeQuestion::on_comboBoxQuestion2_currentIndexChanged);
    m_buttonGroup = new QButtonGroup(this);
    m_buttonGroup->addButton(m_radioButtonApp, 0);
    m_buttonGroup->addButton(m_radioButtonContact, 1);
    // idClicked follows a click by the user and not setChecked(), so onUpdateConfig() has to set
    // the enabled state of the contact fields itself.
    connect(m_buttonGroup, &QButtonGroup::idClicked, this, &CUserManagerSafeQuestion::onRadioButtonClicked);
    for (QLineEdit *edit : { m_lineEditAnswer1, m_lineEditConfirm1, m_lineEditAnswer2, m_lineEditConfirm2 })
        edit->setEchoMode(QLineEdit::Password);
}

CUserManagerSafeQuestion::~CUserManagerSafeQuestion() = default;

// The title is painted after the base class has drawn, so that it lies on top.
void CUserManagerSafeQuestion::paintEvent(QPaintEvent *event)
{
    CConfigPageBase::paintEvent(event);
    QPainter painter(this);
    paintBoxDialogTitle(painter, width(), 65 * CMainIni::getScale(), windowTitle());
}

// The mask is computed from the current size, so it is renewed at each resize. Otherwise, after
// growing from a height of 380 to 600, the window would still be clipped to the old shape.
void CUserManagerSafeQuestion::resizeEvent(QResizeEvent *event)
{
    setMask(roundedWindowMask(size(), CMainIni::getBoxDialogTitleArcR()));
    CConfigPageBase::resizeEvent(event);
}

// Uses the whole screen and adds its origin, which matters on a second screen: at x = 1920 with a
// width of 1920, a 630 wide window goes to 1920 + 645 = 2565. Without a screen the window stays
// where it is.
void CUserManagerSafeQuestion::centreOnScreen()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

bool CUserManagerSafeQuestion::phoneSelected() const
{
    return m_chinese && m_comboBoxContact->currentIndex() == 0;
}

// Fills the window from m_record. It can run again for another update, so both outcomes of
// m_verify set size, visibility and the Cancel button explicitly.
void CUserManagerSafeQuestion::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    // A missing ability object counts as not having the ability.
    m_verify = g_deviceAbility && g_deviceAbility->has(200);
    setFixedSize(scaledPixels(630), scaledPixels(m_verify ? 600 : 380));
    // Comes after setFixedSize(), since the position is worked out from the new width and height.
    centreOnScreen();
    m_groupBoxVerify->setVisible(m_verify);
    m_groupBoxContact->setVisible(m_verify);

    {
        // Both combos are blocked until both lists and selections are complete; the slots are then
        // called once each by hand.
        const QSignalBlocker quiet1(m_comboBoxQuestion1);
        const QSignalBlocker quiet2(m_comboBoxQuestion2);
        m_comboBoxQuestion1->clear();
        m_comboBoxQuestion2->clear();
        for (int n = 0; n < m_record->questionCount(); ++n) {
            const QString question = UserRecordText::text(m_record->Questions[n]);
            qCDebug(lcVistrelUi) << "SafeQustion nIndex = " << n << " Qustion" << question;
            m_comboBoxQuestion1->addItem(question);
            m_comboBoxQuestion2->addItem(question);
        }
        m_comboBoxQuestion1->setCurrentIndex(m_record->Question1);
        m_comboBoxQuestion2->setCurrentIndex(m_record->Question2);
    }
    // Passes the index the combo really took and not the stored number, so the answer fields
    // follow what is on view.
    on_comboBoxQuestion1_currentIndexChanged(m_comboBoxQuestion1->currentIndex());
    on_comboBoxQuestion2_currentIndexChanged(m_comboBoxQuestion2->currentIndex());

    if (m_verify) {
        m_btnCancel->hide();
        {
            const QSignalBlocker quiet(m_comboBoxContact);
            // An empty phone number selects the email entry. With a phone stored, or in another
            // language where item 0 is the email, item 0 is right.
            if (m_chinese && m_record->PhoneNumber[0] == 0)
                m_comboBoxContact->setCurrentIndex(1);
            else
                m_comboBoxContact->setCurrentIndex(0);
        }
        on_comboBoxContact_currentIndexChanged(m_comboBoxContact->currentIndex());
        // The value 1 selects the contact button; any other value falls to the app button.
        const bool byContact = m_record->VerifyType == 1;
        (byContact ? m_radioButtonContact : m_radioButtonApp)->setChecked(true);
        m_comboBoxContact->setEnabled(byContact);
        m_lineEditContent->setEnabled(byContact);
    } else {
        m_btnCancel->show();
    }
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

// Shared by both question slots; the caller passes the stored number and answer that belong to its
// pair of fields. Item 0 and -1 count as no question, so the fields are emptied and locked.
void CUserManagerSafeQuestion::questionChanged(
    int index, int stored, const char (&answer)[SAFE_QUESTION_TEXT_BYTES], QLineEdit *edit, QLineEdit *confirm)
{
    if (index <= 0) {
        edit->clear();
        confirm->clear();
        edit->setEnabled(false);
        confirm->setEnabled(false);
        return;
    }
    edit->setEnabled(true);
    confirm->setEnabled(true);
    // The stored answer text goes into both fields, so an untouched question passes the match test
    // on saving. With question 3 stored, choosing 5 leaves both empty and asks for a new answer;
    // going back to 3 brings the stored text back.
    const QString text = index == stored ? UserRecordText::text(answer) : QString();
    edit->setText(text);
    confirm->setText(text);
}

void CUserManagerSafeQuestion::on_comboBoxQuestion1_currentIndexChanged(int index)
{
    questionChanged(index, m_record->Question1, m_record->Answer1, m_lineEditAnswer1, m_lineEditConfirm1);
}

void CUserManagerSafeQuestion::on_comboBoxQuestion2_currentIndexChanged(int index)
{
    questionChanged(index, m_record->Question2, m_record->Answer2, m_lineEditAnswer2, m_lineEditConfirm2);
}

// Reloads the contact from the record, so text typed for the other kind is dropped and a phone
// number does not end up in the email field.
void CUserManagerSafeQuestion::on_comboBoxContact_currentIndexChanged(int index)
{
    if (m_chinese && index == 0)
        m_lineEditContent->setText(UserRecordText::text(m_record->PhoneNumber));
    else
        m_lineEditContent->setText(UserRecordText::text(m_record->Email));
}

// Ignores the id and reads the button state instead. Choosing the app clears the contact field and
// returns to item 0; the blocker keeps the contact slot from loading the stored contact on the
// way.
void CUserManagerSafeQuestion::onRadioButtonClicked(int)
{
    const bool byContact = m_radioButtonContact->isChecked();
    m_comboBoxContact->setEnabled(byContact);
    m_lineEditContent->setEnabled(byContact);
    if (!byContact) {
        {
            const QSignalBlocker quiet(m_comboBoxContact);
            m_comboBoxContact->setCurrentIndex(0);
        }
        m_lineEditContent->clear();
    }
}

// Accepts exactly 11 characters from '0' to '9'. "12345678901" passes, while "+1234567890" has the
// right length but fails at the plus sign. The explicit range leaves out digits of other scripts,
// which QChar::isDigit() would accept.
bool CUserManagerSafeQuestion::isPhoneNumber(const QString &text)
{
    if (text.size() != 11)
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool CUserManagerSafeQuestion::isEmailAddress(const QString &text)
{
    if (text.size() < 5 || text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char('"')))
        return false;
    if (text.count(QLatin1Char('@')) != 1)
        return false;
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at == 0 || at == text.size() - 1)
        return false;
    const qsizetype firstDot = text.indexOf(QLatin1Char('.'));
    const qsizetype lastDot = text.lastIndexOf(QLatin1Char('.'));
    // firstDot > 0 rejects two cases at once: -1 for no dot and 0 for a leading one. A dot at the
    // end, as in "a@bc.", fails on lastDot.
    return firstDot > 0 && firstDot != text.size() - 1 && lastDot != text.size() - 1;
}

// The field is passed as an array reference, so its full size is known here. The stored value is
// compared before it is overwritten; digesting the unchanged text again would replace the stored
// digest with a digest of itself.
void CUserManagerSafeQuestion::answerField(const QString &text, char (&field)[SAFE_QUESTION_TEXT_BYTES])
{
    // Left as read: the operator kept the stored digest.
    if (text == UserRecordText::text(field))
        return;
    char area[SAFE_QUESTION_TEXT_BYTES] = {};
    // The temporary from toUtf8() lives until the end of this statement, so the pointer is valid
    // during the call. The whole zeroed area is then copied, leaving no tail of the old answer in
    // the field.
    digest8Text(area, text.toUtf8().constData());
    std::memcpy(field, area, sizeof area);
}

// The checks run before the first write, so a refused input leaves m_record as it was loaded and
// the window open.
void CUserManagerSafeQuestion::onSaveConfig()
{
    const int q1 = m_comboBoxQuestion1->currentIndex();
    const int q2 = m_comboBoxQuestion2->currentIndex();
    // Tested before the test for unset questions, so 0 and 0 gives this message, while 2 and 0
    // gives the next one.
    if (q1 == q2) {
        showFancyMessage(tr("Security issues cannot be the same!"));
        return;
    }
    if (q1 <= 0 || q2 <= 0) {
        showFancyMessage(tr("Security issues must be set!"));
        return;
    }
    if (m_lineEditAnswer1->text() != m_lineEditConfirm1->text()
        || m_lineEditAnswer2->text() != m_lineEditConfirm2->text()) {
        showFancyMessage(tr("Answer do not match!"));
        return;
    }
    // The confirm fields need no test of their own: they already equal the answers at this point.
    if (m_lineEditAnswer1->text().isEmpty() || m_lineEditAnswer2->text().isEmpty()) {
        showFancyMessage(tr("Answer cannot be empty!"));
        return;
    }
    const QString contact = m_lineEditContent->text();
    // The contact is checked when the code is to be sent to it; with the app chosen its field may
    // be empty.
    if (m_verify && m_radioButtonContact->isChecked()) {
        if (contact.isEmpty()) {
            showFancyMessage(tr("Contact cannot be empty!"));
            return;
        }
        // Picks the check by the same test that later picks the field to write, so a text checked
        // as a phone number is stored as one.
        if (phoneSelected()) {
            if (!isPhoneNumber(contact)) {
                showFancyMessage(tr("Phone Number Error!"));
                return;
            }
        } else if (!isEmailAddress(contact)) {
            showFancyMessage(tr("Email Format Error!"));
            return;
        }
    }
    m_record->Question1 = q1;
    answerField(m_lineEditAnswer1->text(), m_record->Answer1);
    m_record->Question2 = q2;
    answerField(m_lineEditAnswer2->text(), m_record->Answer2);
    // One kind of contact is kept: the selected one is written and the other zeroed. Without the
    // ability both stay as loaded, since their widgets are hidden.
    if (m_verify) {
        if (phoneSelected()) {
            UserRecordText::copy(m_record->PhoneNumber, contact);
            std::memset(m_record->Email, 0, sizeof m_record->Email);
        } else {
            UserRecordText::copy(m_record->Email, contact);
            std::memset(m_record->PhoneNumber, 0, sizeof m_record->PhoneNumber);
        }
    }
    m_record->VerifyType = m_radioButtonApp->isChecked() ? 0 : 1;
    // Called once m_record holds the new values, as that is the buffer registered with the base
    // class in the constructor.
    CConfigPageBase::onSaveConfig();
    close();
}

void CUserManagerSafeQuestion::on_btnOK_clicked()
{
    onSaveConfig();
}

// Nothing has to be undone, because edits reach m_record in onSaveConfig() and not while typing.
void CUserManagerSafeQuestion::on_btnCancel_clicked()
{
    close();
}
