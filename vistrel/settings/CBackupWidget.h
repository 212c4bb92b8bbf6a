// The backup page (function id 46): backs the logged-in user's data files
// (XML, INI and database files of the user folder, pictures of its "maps"
// folder) up into a chosen folder, restores them through the helper Dorvel
// after a restart question, and converts a recorded H.264/H.265 stream file
// into an AVI file through the library.
//
// A backup never writes into the user folder itself, replaces each file only
// once its new copy is complete, and names the files it could not copy.
// The installation's secret key goes into the backup as well (mode 0600):
// the stored device passwords cannot be read without it.
// Recovery starts "<application folder>/Dorvel <backup> <user folder>
// <application name>" detached and ends the event loop with 0. Tests replace
// the process starter and the folder dialogs.
#pragma once

#include "ui/CDropWidget.h"

#include <QStringList>

#include <functional>

class QLineEdit;
class QToolButton;

class CBackupWidget : public CDropWidget
{
    Q_OBJECT

public:
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;
    // (caption, start folder, filter; empty filter: a folder dialog) -> the path, empty when cancelled.
    using Picker = std::function<QString(const QString &caption, const QString &folder, const QString &filter)>;

    explicit CBackupWidget(QWidget *parent = nullptr);

    // An empty starter or picker restores the real one.
    static void setStarter(Starter starter);
    static void setPicker(Picker picker);

    // Copies the user's files from `user` and the installation's secret key
    // into `backup`; the names (relative to the user folder) of those that
    // could not be copied.
    static QStringList backupFiles(const QString &user, const QString &backup);

    QLineEdit *backupPathEdit() const { return m_backupPath; }
    QLineEdit *recoveryPathEdit() const { return m_recoveryPath; }
    QLineEdit *recordFileEdit() const { return m_recordFile; }
    QLineEdit *aviPathEdit() const { return m_aviPath; }

public Q_SLOTS:
    void onDevicesExportPathBtnClicked();
    void onDevicesExportClicked();
    void onDevicesImportPathBtnClicked();
    void onDevicesImportClicked();
    void onbtnH264BackClicked();
    void onbtnAviBrowseClicked();
    void onbtnConvertClicked();
    void onShowConverFinish();
    void onShowConverFailed();

private:
    void pickInto(QLineEdit *field, const QString &caption, const QString &filter);

    QLineEdit *m_backupPath = nullptr;
    QLineEdit *m_recoveryPath = nullptr;
    QLineEdit *m_recordFile = nullptr;
    QLineEdit *m_aviPath = nullptr;
};
