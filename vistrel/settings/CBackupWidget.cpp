/*
 * Fills four disabled path fields from file dialogs and acts on what they hold when a button of
 * the page is pressed. Backup, recovery and conversion read their paths from the fields again and
 * check them at that moment. Backup copies on the calling thread and reports once at the end.
 * Recovery hands the work to another process and leaves the event loop. Conversion is only started
 * here, and its end comes back through signals of CGlobalLogic. The process starter and the picker
 * are shared by the whole process, not kept per page.
 */
#include "CBackupWidget.h"

#include "core/CAppVersionInfo.h"
#include "core/CGlobalLogic.h"
#include "core/CKeepselLauncher.h"
#include "core/CMainIni.h"
#include "core/LoggedInUserFolder.h"
#include "core/VistrelLog.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "platform/CPrivateFile.h"
#include "platform/CSecretCipher.h"
#include "platform/CWholeFile.h"
#include "ui/CMessageBox.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Empty by default; onDevicesImportClicked then uses QProcess itself.
CBackupWidget::Starter g_starter;
// Consulted before a dialog is opened, so a set picker stands in for the folder dialog and the
// file dialog alike.
CBackupWidget::Picker g_picker;

// Tested when a path is picked and again when backup or recovery starts, because the fields can
// also be filled through the public accessors.
const QString kQuote = QStringLiteral("'");

// The filter decides what is asked for: an empty one means a folder, any other an existing file.
// Cancelling gives an empty string, which callers have to expect.
QString pick(const QString &caption, const QString &filter, QWidget *parent)
{
    if (g_picker)
        return g_picker(caption, QStringLiteral("/"), filter);
    if (filter.isEmpty())
        return QFileDialog::getExistingDirectory(parent, caption, QStringLiteral("/"), QFileDialog::ShowDirsOnly);
    return QFileDialog::getOpenFileName(parent, caption, QStringLiteral("/"), filter);
}

// Whether `path` is `folder` or lies inside it (both resolved).
bool isInside(const QString &path, const QString &folder)
{
    // canonicalFilePath follows links and removes "..", so a link leading into the folder is
    // recognised too. It is empty for a path that does not exist, and the answer is then false.
    const QString a = QFileInfo(path).canonicalFilePath();
    const QString b = QFileInfo(folder).canonicalFilePath();
    if (a.isEmpty() || b.isEmpty())
        return false;
    // The added slash keeps a sibling with the same beginning from matching: "/data/u10" starts
    // with "/data/u1" but not with "/data/u1/", whereas "/data/u1/maps" does.
    return a == b || a.startsWith(b + QLatin1Char('/'));
}

QToolButton *makeButton(QWidget *parent, const QString &text, int width)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("CommonToolButton"));
    button->setText(text);
    button->setFixedSize(scaledPixels(width), scaledPixels(25));
    return button;
}

// Takes up spare width in its grid column, so the buttons stay close to their fields when the page
// grows.
QWidget *hFiller(QWidget *parent)
{
    auto *filler = new QWidget(parent);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return filler;
}

// Placed in an extra row below the controls, where it takes the spare height and keeps the rows
// above together.
QWidget *vFiller(QWidget *parent)
{
    auto *filler = new QWidget(parent);
    filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return filler;
}

// A group box holding an inner widget with a grid.
QGridLayout *makeGroup(QWidget *page, QVBoxLayout *pageLayout, const QString &title, QWidget **inner)
{
    // The group belongs to the page and the inner widget to the group, so Qt deletes them
    // together. The caller gets the inner widget back as the parent for its controls.
    auto *group = new QGroupBox(title, page);
    group->setObjectName(QStringLiteral("ButtonPanelGroup"));
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(scaledPixels(20), scaledPixels(30), scaledPixels(20), scaledPixels(30));
    *inner = new QWidget(group);
    layout->addWidget(*inner);
    auto *grid = new QGridLayout(*inner);
    grid->setVerticalSpacing(scaledPixels(10));
    pageLayout->addWidget(group);
    return grid;
}

QLabel *makeLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setFixedHeight(scaledPixels(25));
    return label;
}

// Disabled, so the user cannot type a path. setText still works on a disabled field, which is how
// pickInto shows the choice.
QLineEdit *makeField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setEnabled(false);
    field->setFixedHeight(scaledPixels(25));
    return field;
}

} // namespace

// Builds both groups with the same helpers and connects the buttons once the controls exist.
// Widgets held in locals are owned by their parents; the members keep the four fields that the
// slots read later.
CBackupWidget::CBackupWidget(QWidget *parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CBackupWidget"));
    // A QWidget subclass does not paint its style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground, true);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(scaledPixels(20), scaledPixels(20), scaledPixels(20), scaledPixels(4));

    QWidget *inner = nullptr;
    QGridLayout *grid = makeGroup(this, page, tr("Database Backup"), &inner);
    m_backupPath = makeField(inner);
    m_backupPath->setObjectName(QStringLiteral("lineEditBackupPath"));
    m_recoveryPath = makeField(inner);
    m_recoveryPath->setObjectName(QStringLiteral("lineEditRecoveryPath"));
    QToolButton *backupBrowse = makeButton(inner, tr("Browse"), 75);
    QToolButton *backup = makeButton(inner, tr("Backup"), 75);
    QToolButton *recoveryBrowse = makeButton(inner, tr("Browse"), 75);
    QToolButton *recovery = makeButton(inner, tr("Recovery"), 75);
    grid->addWidget(makeLabel(inner, tr("Backup data path:")), 0, 0);
    grid->addWidget(m_backupPath, 0, 1);
    grid->addWidget(backupBrowse, 0, 2);
    grid->addWidget(backup, 0, 3);
    grid->addWidget(hFiller(inner), 0, 4);
    grid->addWidget(makeLabel(inner, tr("Recovery data path:")), 1, 0);
    grid->addWidget(m_recoveryPath, 1, 1);
    grid->addWidget(recoveryBrowse, 1, 2);
    grid->addWidget(recovery, 1, 3);
    grid->addWidget(vFiller(inner), 2, 0);

    // grid and inner are reused for the second group from here on. The first group's objects live
    // on through their parents.
    grid = makeGroup(this, page, tr("Record Backup"), &inner);
    m_recordFile = makeField(inner);
    m_recordFile->setObjectName(QStringLiteral("lineEditRecordFile"));
    m_aviPath = makeField(inner);
    m_aviPath->setObjectName(QStringLiteral("lineEditAviPath"));
    m_aviPath->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QToolButton *recordBrowse = makeButton(inner, tr("Browse"), 75);
    QToolButton *aviBrowse = makeButton(inner, tr("Browse"), 75);
    QToolButton *convert = makeButton(inner, tr("H26x to avi Convert"), 160);
    grid->addWidget(makeLabel(inner, tr("Record file:")), 0, 0);
    grid->addWidget(m_recordFile, 0, 1);
    grid->addWidget(recordBrowse, 0, 2);
    // Column 3 stays empty in this row; the convert button takes it one row lower.
    grid->addWidget(hFiller(inner), 0, 4);
    grid->addWidget(makeLabel(inner, tr("Save avi File path:")), 1, 0);
    grid->addWidget(m_aviPath, 1, 1);
    grid->addWidget(aviBrowse, 1, 2);
    grid->addWidget(convert, 1, 3);
    grid->addWidget(vFiller(inner), 2, 0);

    connect(backupBrowse, &QToolButton::clicked, this, &CBackupWidget::onDevicesExportPathBtnClicked);
    connect(backup, &QToolButton::clicked, this, &CBackupWidget::onDevicesExportClicked);
    connect(recoveryBrowse, &QToolButton::clicked, this, &CBackupWidget::onDevicesImportPathBtnClicked);
    connect(recovery, &QToolButton::clicked, this, &CBackupWidget::onDevicesImportClicked);
    connect(recordBrowse, &QToolButton::clicked, this, &CBackupWidget::onbtnH264BackClicked);
    connect(aviBrowse, &QToolButton::clicked, this, &CBackupWidget::onbtnAviBrowseClicked);
    connect(convert, &QToolButton::clicked, this, &CBackupWidget::onbtnConvertClicked);
    // The sender is a shared object that does not belong to the page. With the page as receiver,
    // Qt removes both connections when the page is destroyed.
    connect(CGlobalLogic::Instance(), &CGlobalLogic::emitConverSuccess, this, &CBackupWidget::onShowConverFinish);
    connect(CGlobalLogic::Instance(), &CGlobalLogic::emitConverFailed, this, &CBackupWidget::onShowConverFailed);
}

void CBackupWidget::setStarter(Starter starter)
{
    g_starter = std::move(starter);
}

void CBackupWidget::setPicker(Picker picker)
{
    g_picker = std::move(picker);
}

// The common end of the four browse buttons. A path with a single quote is refused and the field
// keeps its former text; an empty path, as after a cancelled dialog, clears the field.
void CBackupWidget::pickInto(QLineEdit *field, const QString &caption, const QString &filter)
{
    QString path = pick(caption, filter, this);
    if (path.contains(kQuote)) {
        showFancyMessage(tr("path name can't contains American single quotes!"));
        return;
    }
    // On Windows this turns backslashes into slashes, which onbtnConvertClicked relies on when it
    // looks for the last "/".
    field->setText(QDir::fromNativeSeparators(path));
}

void CBackupWidget::onDevicesExportPathBtnClicked()
{
    pickInto(m_backupPath, tr("browse folder"), QString());
}

void CBackupWidget::onDevicesImportPathBtnClicked()
{
    pickInto(m_recoveryPath, tr("browse folder"), QString());
}

void CBackupWidget::onbtnAviBrowseClicked()
{
    pickInto(m_aviPath, tr("browse folder"), QString());
}

// The filter names the same three extensions that onbtnConvertClicked accepts, so a new format has
// to be added in both places.
void CBackupWidget::onbtnH264BackClicked()
{
    pickInto(m_recordFile, tr("Look up File"), tr("Record File") + QStringLiteral("(*.h264 *.h265 *.h265x)"));
}

// Handles the data files, then the map pictures, then the key. A failed copy is noted and the loop
// goes on, so one unreadable file does not keep the others out of the backup.
QStringList CBackupWidget::backupFiles(const QString &user, const QString &backup)
{
    QStringList failed;
    const QDir userDir(user);
    // entryList gives bare names from this folder alone, without subfolders, and NoSymLinks leaves
    // links out.
    const QStringList files = userDir.entryList(
        { QStringLiteral("*.xml"), QStringLiteral("*.ini"), QStringLiteral("*.db") }, QDir::Files | QDir::NoSymLinks);
    for (const QString &name : files) {
        if (!CWholeFile::Copy(user + QLatin1Char('/') + name, backup + QLatin1Char('/') + name))
            failed.append(name);
    }
    const QDir mapsDir(user + QStringLiteral("/maps"));
    const QStringList pictures = mapsDir.entryList(
        { QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.bmp") }, QDir::Files | QDir::NoSymLinks);
    const QString backupMaps = backup + QStringLiteral("/maps");
    // mkpath also succeeds when the folder is already there, so a second backup into the same
    // place works.
    QDir().mkpath(backupMaps);
    for (const QString &name : pictures) {
        if (!CWholeFile::Copy(mapsDir.filePath(name), backupMaps + QLatin1Char('/') + name))
            failed.append(QStringLiteral("maps/") + name);
    }
    // The key the stored passwords are enciphered with goes with them: a
    // restore elsewhere could not read them without it. Private like its source.
    const QString key = CSecretCipher::InstallationKeyPath();
    // A missing key file, or a link in its place, is passed over and not listed as failed.
    const QFileInfo keyInfo(key);
    if (keyInfo.isFile() && !keyInfo.isSymLink()) {
        const QString target = backup + QLatin1Char('/') + keyInfo.fileName();
        // Tighten runs only after a successful copy. If either step fails, the key is listed,
        // although its copy may already be in the backup.
        if (!CWholeFile::Copy(key, target, 0600) || !CPrivateFile::Tighten(target))
            failed.append(keyInfo.fileName());
    }
    return failed;
}

// Checks the target, copies and shows one message for the whole run. Without an existing user
// folder it returns without a message.
void CBackupWidget::onDevicesExportClicked()
{
    const QString backup = m_backupPath->text();
    if (backup.contains(kQuote)) {
        showFancyMessage(tr("path name can't contains American single quotes!"));
        return;
    }
    if (backup.isEmpty() || !QFileInfo::exists(backup)) {
        showFancyMessage(tr("please select file path"));
        return;
    }
    const QString user = loggedInUserFolder();
    if (user.isEmpty() || !QFileInfo(user).isDir())
        return;
    // Replacing a file in the user folder itself would remove its only copy.
    if (isInside(backup, user)) {
        showFancyMessage(tr("The backup path cannot be the user's data folder"));
        return;
    }
    const QStringList failed = backupFiles(user, backup);
    // With two failures the message ends, for example, in "config.ini, maps/floor.png".
    if (failed.isEmpty())
        showFancyMessage(tr("Backup data succeed"));
    else
        showFancyMessage(tr("Backup data failed: %1").arg(failed.join(QStringLiteral(", "))));
}

// Copies nothing itself. The order matters: ask first, then record the wanted end and tell the
// watchdog, then start the helper, and leave the event loop last.
void CBackupWidget::onDevicesImportClicked()
{
    const QString recovery = m_recoveryPath->text();
    if (recovery.contains(kQuote)) {
        showFancyMessage(tr("path name can't contains American single quotes!"));
        return;
    }
    if (recovery.isEmpty() || !QFileInfo(recovery).isDir()) {
        showFancyMessage(tr("please select file path"));
        return;
    }
    // Any answer other than 0 stops here, before anything has been written or started.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
            tr("Recovery data need reboot the application, do you reboot application now?"), tr("Yes"), tr("No"))
        != 0)
        return;
    // Passed as a list, so a space in a path does not split an argument.
    const QStringList arguments
        = { recovery, loggedInUserFolder(), CAppVersionInfo::Instance()->versionInfo().appName };
    const QString program = CAppFolder::FilePath(QStringLiteral("Dorvel"));
    // The watchdog would start Vistrel again at once, under Dorvel's copying;
    // -1 tells it the end was wanted (and the signal, also where the disk is
    // full). Dorvel starts Vistrel when it is done.
    CIniFile(CMainIni::appConfigPath()).SetInt(QStringLiteral("Process/ExitCode"), -1);
    CKeepselLauncher::tellClosed();
    // Started detached so that the helper outlives this process; a QProcess object would kill its
    // child when destroyed.
    if (g_starter)
        g_starter(program, arguments);
    else
        QProcess::startDetached(program, arguments);
    qCDebug(lcVistrelSettings).noquote() << "Dorvel Path:" + program;
    // exit only tells the event loop to end; this slot still returns normally.
    QCoreApplication::exit(0);
}

void CBackupWidget::onbtnConvertClicked()
{
    const QString file = m_recordFile->text();
    const QString folder = m_aviPath->text();
    // The comparison is case-sensitive. "clip.h265x" does not end in ".h265", so it needs its own
    // entry. The match also sets how much is cut from the name below.
    static const char *const kExtensions[] = { ".h264", ".h265x", ".h265" };
    QString extension;
    for (const char *candidate : kExtensions) {
        if (file.endsWith(QLatin1String(candidate))) {
            extension = QLatin1String(candidate);
            break;
        }
    }
    if (file.isEmpty() || extension.isEmpty()) {
        showFancyMessage(tr("Please select record file format in h264 or h265"));
        return;
    }
    if (folder.isEmpty()) {
        showFancyMessage(tr("please select file path"));
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        showFancyMessage(tr("Directory does not exist"));
        return;
    }
    // The slash stays in the name and later joins it to the folder: "/rec/clip.h265" gives
    // "/clip.h265", then "/clip", then "/clip.avi", and with folder "/out" the target is
    // "/out/clip.avi".
    QString name = file.mid(file.lastIndexOf(QLatin1Char('/')));
    name.chop(extension.size());
    name += QStringLiteral(".avi");
    const QString target = folder + name;
    qCDebug(lcVistrelSettings).noquote() << name;
    qCDebug(lcVistrelSettings).noquote() << target;
    // A conversion that cannot start reports no end: say so now.
    if (CGlobalLogic::Instance()->changedRecordFormatFromH264ToAVI(file, target, 0) < 1)
        onShowConverFailed();
}

void CBackupWidget::onShowConverFinish()
{
    showFancyMessage(tr("Convert finish"));
}

// Reached in two ways: through the signal, and directly from onbtnConvertClicked when the
// conversion could not start.
void CBackupWidget::onShowConverFailed()
{
    showFancyMessage(tr("Convert failed"));
}
