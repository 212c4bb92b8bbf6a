// The decoder TV-wall page (function 47): the decoder and camera lists in a
// drawer on the left; on the right the scheme list above the wall and the
// New, Modify, Delete and save buttons below it. Each operator keeps named
// schemes (layouts of decoder tiles) in DecoderXml.xml of his own folder;
// a double click on a tile, or "Preview" of its menu, opens the decoder's
// display box at the wall's top-left corner.
//
// Button bar states: no schemes (New), viewing (New, Modify, Delete),
// editing (save). A save that cannot write the file shows a toast and stays
// in edit mode, so nothing the operator placed is taken as saved.
//
// GUI thread only. The display box deletes itself on a close event; the page
// holds it by a guarded pointer and builds a new one on the next opening.
#pragma once

#include "tvwall/CDecoderDisplayBox.h"
#include "ui/CDropWidget.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class CDigiChannelCfgPanel;
class CDrawerBox;
class CMyFilterTreeView;
class CXmlDecoderPreProgramManager;
class QAction;
class QComboBox;
class QGraphicsView;
class QLabel;
class QMenu;
class QToolButton;
class QTreeWidgetItem;
class QTVWallScene;
struct DecoderPreProgram;

class CDecCofingPanel : public CDropWidget
{
    Q_OBJECT

public:
    // Action data of the device menu.
    enum MenuAction { MenuPreview = 0, MenuConfig = 1, MenuDelete = 2 };

    explicit CDecCofingPanel(QWidget *parent = nullptr);
    ~CDecCofingPanel() override;

    // Whether a scheme carries exactly this name.
    bool hasSchemeName(const QString &name) const;
    // The device menu as onShowDecRightMenu shows it (parented to the page).
    QMenu *createDeviceMenu(long device, int withDelete);

    QString schemeFilePath() const { return m_schemeFile; }
    CXmlDecoderPreProgramManager *manager() const { return m_manager.get(); }
    DecoderPreProgram *currentProgram() const { return m_curProgram; }
    bool isEditing() const { return m_editing; }
    bool isModified() const { return m_modified; }
    QTVWallScene *scene() const { return m_scene; }
    QGraphicsView *view() const { return m_view; }
    QComboBox *schemeList() const { return m_comboBox; }
    CDrawerBox *drawer() const { return m_drawer; }
    CMyFilterTreeView *decoderTree() const { return m_decoderTree; }
    CMyFilterTreeView *cameraTree() const { return m_cameraTree; }
    QToolButton *newButton() const { return m_btnNew; }
    QToolButton *modifyButton() const { return m_btnModify; }
    QToolButton *deleteButton() const { return m_btnDelete; }
    QToolButton *saveButton() const { return m_btnSave; }
    CDecoderDisplayBox *displayBox() const { return m_displayBox.data(); }
    CDigiChannelCfgPanel *digitalChannelDialog() const { return m_digiCfgDlg; }

    void setVisible(bool visible) override;

public Q_SLOTS:
    void onTreeItemPressed(QTreeWidgetItem *item);
    void onTreeDecoderShow();
    void onTreeDecoderConfig();
    void onRemoveWnd();
    void onMenuTriggered(QAction *action);
    void onNewScheme();
    void onModify(bool editing);
    void onModify();
    void onRemoveScheme();
    void onSaveLayout();
    int onSavePreProgram(bool unused);
    int onSavePreProgram();
    void onComboScheme(int index);
    void onShowDecoderDisplay(long device);
    void onShowDigiChlCfg(long device);
    void onShowDecRightMenu(long device, int withDelete);
    void onShowDecRightMenu(long device);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void fillSchemeList();
    DecoderPreProgram *programAt(int index) const;

    CDrawerBox *m_drawer = nullptr;
    QLabel *m_lbScheme = nullptr;
    QComboBox *m_comboBox = nullptr;
    QGraphicsView *m_view = nullptr;
    QToolButton *m_btnNew = nullptr;
    QToolButton *m_btnModify = nullptr;
    QToolButton *m_btnDelete = nullptr;
    QToolButton *m_btnSave = nullptr;

    CMyFilterTreeView *m_decoderTree = nullptr;
    CMyFilterTreeView *m_cameraTree = nullptr;
    QTVWallScene *m_scene = nullptr;
    QPointer<CDecoderDisplayBox> m_displayBox;
    bool m_digiCfgWasVisible = false;
    CDigiChannelCfgPanel *m_digiCfgDlg = nullptr;
    std::unique_ptr<CXmlDecoderPreProgramManager> m_manager;
    QString m_schemeFile;
    int32_t m_menuDevice = -1;
    DecoderPreProgram *m_curProgram = nullptr;
    bool m_modified = false;
    bool m_editing = false;
    bool m_newScheme = false;
};
