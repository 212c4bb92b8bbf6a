// The device's password-reset security questions (config id 75): two
// different questions from the device's list, an answer to each (twice),
// and, where the device offers reset codes, how the code reaches the user and
// the reserved contact. Answers never go to the device in clear: a changed
// answer goes as its 8-character digest; an untouched one goes back as read.
//
// A frameless top-level window (no parent) with the box-dialog look. With
// reset codes offered it has no Cancel: it leaves only through a save that
// passes the checks.
#pragma once

#include "UserManagerRecords.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class CBoxDialogDragger;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CUserManagerSafeQuestion : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CUserManagerSafeQuestion(QWidget *parent = nullptr);
    ~CUserManagerSafeQuestion() override;

    static constexpr int kConfigId = tesraconfig::kSafeQuestion;
    static constexpr int kLength = tesraconfig::kSafeQuestionLength;

    // The checks of a contact.
    static bool isPhoneNumber(const QString &text);
    static bool isEmailAddress(const QString &text);

    const SAFE_QUESTION_INFO *record() const { return m_record; }
    bool verifySupported() const { return m_verify; }
    QComboBox *question1() const { return m_comboBoxQuestion1; }
    QComboBox *question2() const { return m_comboBoxQuestion2; }
    QLineEdit *answer1() const { return m_lineEditAnswer1; }
    QLineEdit *confirm1() const { return m_lineEditConfirm1; }
    QLineEdit *answer2() const { return m_lineEditAnswer2; }
    QLineEdit *confirm2() const { return m_lineEditConfirm2; }
    QComboBox *contactCombo() const { return m_comboBoxContact; }
    QLineEdit *contactEdit() const { return m_lineEditContent; }
    QRadioButton *appButton() const { return m_radioButtonApp; }
    QRadioButton *contactButton() const { return m_radioButtonContact; }
    QGroupBox *contactBox() const { return m_groupBoxContact; }
    QGroupBox *verifyBox() const { return m_groupBoxVerify; }
    QPushButton *okButton() const { return m_btnOK; }
    QPushButton *cancelButton() const { return m_btnCancel; }

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_comboBoxContact_currentIndexChanged(int index);
    void on_comboBoxQuestion1_currentIndexChanged(int index);
    void on_comboBoxQuestion2_currentIndexChanged(int index);
    void onRadioButtonClicked(int id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void questionChanged(
        int index, int stored, const char (&answer)[SAFE_QUESTION_TEXT_BYTES], QLineEdit *edit, QLineEdit *confirm);
    // The answer field's text as it goes into the record: the stored text when
    // untouched, else its digest and zeros.
    static void answerField(const QString &text, char (&field)[SAFE_QUESTION_TEXT_BYTES]);
    bool phoneSelected() const;
    void centreOnScreen();

    SAFE_QUESTION_INFO *m_record = nullptr; // the page base's buffer
    bool m_verify = false;
    bool m_chinese = false;

    QComboBox *m_comboBoxQuestion1 = nullptr;
    QComboBox *m_comboBoxQuestion2 = nullptr;
    QLineEdit *m_lineEditAnswer1 = nullptr;
    QLineEdit *m_lineEditConfirm1 = nullptr;
    QLineEdit *m_lineEditAnswer2 = nullptr;
    QLineEdit *m_lineEditConfirm2 = nullptr;
    QGroupBox *m_groupBoxContact = nullptr;
    QComboBox *m_comboBoxContact = nullptr;
    QLineEdit *m_lineEditContent = nullptr;
    QGroupBox *m_groupBoxVerify = nullptr;
    QRadioButton *m_radioButtonApp = nullptr;
    QRadioButton *m_radioButtonContact = nullptr;
    QButtonGroup *m_buttonGroup = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    CBoxDialogDragger *m_dragger = nullptr;
};
