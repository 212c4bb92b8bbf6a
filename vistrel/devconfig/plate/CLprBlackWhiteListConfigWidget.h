// "Black and White List Mode": per list (black, white) the work mode and the
// match options the plate camera applies (function code 5, 8 bytes). "Exact"
// and the three loose options exclude each other on a click, and a list keeps
// at least one match option once one was clicked; the misunderstanding
// length is offered while "Plain Char" is checked. The page reads the record
// on every show and writes it on "Apply", and takes only the answers to its
// own requests for its device and channel.
#pragma once

#include "CPlateRequestBook.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QRadioButton;
class QToolButton;

class CLprBlackWhiteListConfigWidget : public QWidget
{
    Q_OBJECT

public:
    // Button identifiers of the black list; the white list adds 10.
    enum ButtonId {
        OffLineWork = 0,
        AlwaysWork = 1,
        Close = 2,
        Length1 = 3,
        Length2 = 4,
        Length3 = 5,
        Exact = 6,
        IgnoreChinese = 7,
        SimilarChar = 8,
        PlainChar = 9,
        WhiteOffset = 10,
    };

    explicit CLprBlackWhiteListConfigWidget(QWidget *parent = nullptr);
    ~CLprBlackWhiteListConfigWidget() override;

    void setDeviceChannel(long device, int channel);

    // The button of an identifier (0-19), null for another one.
    QAbstractButton *button(int id) const;
    QToolButton *applyButton() const { return m_apply; }
    // The record handed to the library by address; valid for the page's life.
    const Tesra_LPRListModeRecord &record() const { return m_record; }

public Q_SLOTS:
    void onBtnApply();
    void onRadioBtnWorkMode(int id);
    void onStateChangedPlainCharBlack(int state);
    void onStateChangedPlainCharWhite(int state);
    void onUpdateGetLPRBlackWhiteListMode(long device, int channel, int code, int result);
    void onUpdateSetLPRBlackWhiteListMode(long device, int channel, int code, int result);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct ListWidgets
    {
        QRadioButton *close = nullptr;
        QRadioButton *offline = nullptr;
        QRadioButton *always = nullptr;
        QCheckBox *exact = nullptr;
        QCheckBox *ignoreChinese = nullptr;
        QCheckBox *similar = nullptr;
        QCheckBox *plain = nullptr;
        QRadioButton *length[3] {};
    };

    QWidget *buildGroup(
        const QString &title, const char *name, const char *suffix, const char *lineName, ListWidgets *list);
    static void setOnly(QAbstractButton *const *row, int count, int index);
    static void loadEntry(const Tesra_LPRListModeEntry &entry, ListWidgets &list);
    static void storeEntry(Tesra_LPRListModeEntry &entry, const ListWidgets &list);
    void setLengthEnabled(ListWidgets &list, bool enabled);

    ListWidgets m_black;
    ListWidgets m_white;
    QToolButton *m_apply = nullptr;
    QButtonGroup *m_groups[4] {};
    Tesra_LPRListModeRecord m_record {};
    long m_device = 0;
    int m_channel = 0;
    CPlateRequestBook m_requests;
};
