// A titled group of CFunToolButtons in one row, packed to the left, with a
// tip line below that names the button under the mouse. The home page has
// three; the device configuration window's main panel uses it too.
//
// Ids given as -1 take the next number of one counter shared by all panels
// (starting at 1). Every activation is reported once through btnClicked:
// a mouse release by the button itself, a keyboard click by the button group.
#pragma once

#include <QIcon>
#include <QSize>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;

class CButtonPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CButtonPanel(QWidget *parent = nullptr);

    // The icon is accepted for the callers' sake and not shown.
    int addButton(const QString &text, const QString &tip, const QIcon &icon, int id, const QSize &size,
        const QString &pictureName);
    // An unknown id does nothing.
    void setButtonHidden(int id, bool hidden);
    void setTitle(const QString &text);
    // Hides a panel whose buttons are all hidden and shows it again when one
    // is not; a panel without buttons is left as it is.
    void updateVisibility();

    QGroupBox *groupBox() const { return m_groupBox; }
    QLabel *tipLabel() const { return m_tipLabel; }
    QButtonGroup *buttonGroup() const { return m_group; }

    // The caption text for a button: past 12 characters a line break goes in
    // front of the first space at position 5 or later.
    static QString captionText(const QString &text);

Q_SIGNALS:
    void btnClicked(int id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGroupBox *m_groupBox = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QLabel *m_tipLabel = nullptr;
    QFrame *m_filler = nullptr;
    QButtonGroup *m_group = nullptr;
};
