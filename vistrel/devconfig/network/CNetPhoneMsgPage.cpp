/*
 * Runs a form from a table of fields: a subclass constructor calls addRow for each field and then
 * finishForm once, and the load and save slots walk that table without knowing which page they
 * serve. The page's own copy, m_record, is where both directions meet: onUpdateConfig fills the
 * editors from it, and onSaveConfig writes them back before the base class save. The Enable box
 * stays outside the table and switches the editors in it.
 */
#include "CNetPhoneMsgPage.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

using namespace NetConfigFields;

namespace {

constexpr int kEnable = 0;

} // namespace

CNetPhoneMsgPage::CNetPhoneMsgPage(QWidget *parent, const char *className, const char *debugText)
    : CNetPageBase(parent, className)
    , m_debugText(debugText)
{
    m_grid = new QGridLayout(this);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_enable = new QCheckBox(this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    setScaledFixedSize(m_enable, 100, 22);
    m_grid->addWidget(m_enable, 0, 0);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetPhoneMsgPage::onStateChanged);
}

// The Enable box holds row 0, so the first field gets row 1 and later ones follow in the order of
// the calls. The stored width later decides between text and number.
QLineEdit *CNetPhoneMsgPage::addRow(
    const QString &text, const char *labelName, const char *editName, int offset, int width)
{
    const int row = int(m_fields.size()) + 1;
    auto *label = new QLabel(text, this);
    label->setObjectName(QLatin1String(labelName));
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(editName));
    setScaledFixedSize(edit, 150, 22);
    m_grid->addWidget(label, row, 0);
    m_grid->addWidget(edit, row, 1);
    m_fields.push_back({ edit, offset, width });
    return edit;
}

// Must follow the last addRow, because the lower spacer goes into the row below the fields: with
// four fields, row 5.
void CNetPhoneMsgPage::finishForm(int configId, int length, int horizontalSpacerRow)
{
    m_grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), horizontalSpacerRow, 2);
    m_grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), int(m_fields.size()) + 1, 1);
    scalePageGrid(m_grid);
    setConfigBuffer(configId, &m_record, length);
}

void CNetPhoneMsgPage::onStateChanged(int state)
{
    const bool on = state == Qt::Checked;
    for (const Field &f : m_fields)
        f.edit->setEnabled(on);
}

void CNetPhoneMsgPage::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << m_debugText;
    setChildWidgetsEnabled(ok != 0);
    m_enable->setChecked(readFlag(m_record, kEnable));
    for (const Field &f : m_fields) {
        f.edit->setText(f.width > 0 ? readText(m_record, f.offset, f.width) : numberText(readI32(m_record, f.offset)));
    }
    // setChecked emits nothing when the box already has that state, so the editors are switched by
    // a direct call.
    onStateChanged(m_enable->checkState());
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetPhoneMsgPage::onSaveConfig()
{
    if (!canSave())
        return;
    writeFlag(m_record, kEnable, m_enable->isChecked());
    // Texts go first and integers second; the fields of the two pages do not overlap, so neither
    // pass disturbs the other.
    for (const Field &f : m_fields) {
        if (f.width > 0)
            writeTextFilling(m_record, f.offset, f.width, f.edit->text());
    }
    for (const Field &f : m_fields) {
        if (f.width == 0)
            writeI32(m_record, f.offset, textToInt(f.edit->text()));
    }
    CNetPageBase::onSaveConfig();
}
