// The scheme the two phone message tabs share: an "Enable" box at byte 0 that
// switches the editing of every other field, texts written with one NUL when
// shorter than their field (the bytes behind it keep what they held) and
// filling it without a NUL otherwise, never past it and cut at a UTF-8
// character boundary, and integers as plain decimal (any integer; a text
// that is no number gives 0). Every field is saved whether the box is
// checked or not. Each page adds its rows in the order of its record.
#pragma once

#include "CNetPageBase.h"

#include <vector>

class QCheckBox;
class QGridLayout;
class QLineEdit;

class CNetPhoneMsgPage : public CNetPageBase
{
    Q_OBJECT

public:
    QCheckBox *enableCheck() const { return m_enable; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

protected:
    CNetPhoneMsgPage(QWidget *parent, const char *className, const char *debugText);

    // A row of label and editor; width 0 for an integer field.
    QLineEdit *addRow(const QString &text, const char *labelName, const char *editName, int offset, int width);
    // After the rows: the spacers, the scaling and the record.
    void finishForm(int configId, int length, int horizontalSpacerRow);

private:
    struct Field
    {
        QLineEdit *edit;
        int offset;
        int width; // 0: a 32-bit integer
    };

    const char *m_debugText;
    char *m_record = nullptr;
    QGridLayout *m_grid = nullptr;
    QCheckBox *m_enable = nullptr;
    std::vector<Field> m_fields;
};
