// "Import and Export": moves whole plate lists between the plate camera and
// CSV files (function code 7, the list sub-code in the request's length and
// the file path as the configuration name; the library side reads or writes
// the file) and copies the shipped list templates (PlateModel/WhiteList.csv,
// PlateModel/BlackList.csv in the application folder) into a chosen folder,
// never over an existing file. Paths come only from the file dialogs; a path
// longer than the library's 515-byte name field is refused. The page tells
// the answers for its device only: they carry the list sub-code in the
// channel's place.
//
// Tests replace the two dialogs with setFilePicker and setFolderPicker.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

class CLPRBlackWhiteListImportOrExportWidget : public QWidget
{
    Q_OBJECT

public:
    // (caption, start folder, filter) -> the chosen file, empty when cancelled.
    using FilePicker = std::function<QString(const QString &caption, const QString &folder, const QString &filter)>;
    // (caption, start folder) -> the chosen folder, empty when cancelled.
    using FolderPicker = std::function<QString(const QString &caption, const QString &folder)>;

    // Longest path, in UTF-8 bytes, the library's name field takes.
    enum { kMaxPathBytes = 515 };

    explicit CLPRBlackWhiteListImportOrExportWidget(QWidget *parent = nullptr);
    ~CLPRBlackWhiteListImportOrExportWidget() override;

    void setDeviceChannel(long device, int channel);
    void setFilePicker(FilePicker picker);
    void setFolderPicker(FolderPicker picker);

    // The answer notice of a list sub-code (list x 6 + operation) and result.
    static QString answerText(int subCode, int result);

    QLineEdit *importPathWhite() const { return m_importWhite; }
    QLineEdit *exportPathWhite() const { return m_exportWhite; }
    QLineEdit *importPathBlack() const { return m_importBlack; }
    QLineEdit *exportPathBlack() const { return m_exportBlack; }
    QToolButton *applyButton() const { return m_apply; }

public Q_SLOTS:
    void onBtnImportBrowseWhite();
    void onBtnExportBrowseWhite();
    void onBtnImportBrowseBlack();
    void onBtnExportBrowseBlack();
    void onBtnImportWhite();
    void onBtnExportWhite();
    void onBtnImportBlack();
    void onBtnExportBlack();
    void onBtnExportModelWhite();
    void onBtnExportModelBlack();
    void onBtnApply();
    void onUpdateBlackWhiteImportExportConfig(long device, int subCode, int code, int result);

private:
    QToolButton *addButton(const char *name, const QString &text);
    void browseFile(QLineEdit *edit, const QString &listName);
    void browseFolder(QLineEdit *edit);
    void sendList(const QString &path, int subCode);
    void importList(QLineEdit *edit, int list);
    void exportList(QLineEdit *edit, int list, const QString &fileName);
    void exportModel(QLineEdit *edit, const QString &fileName);

    QLineEdit *m_importWhite = nullptr;
    QLineEdit *m_exportWhite = nullptr;
    QLineEdit *m_importBlack = nullptr;
    QLineEdit *m_exportBlack = nullptr;
    QToolButton *m_apply = nullptr;
    FilePicker m_filePicker;
    FolderPicker m_folderPicker;
    long m_device = 0;
    int m_channel = 0;
};
