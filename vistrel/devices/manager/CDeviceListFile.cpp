/*
 * Writes the client's device list to an XML file and reads such a file back, adding each
 * acceptable device through CGlobalLogic. The dialog versions only obtain a path and hand it to
 * exportToFile or importFromFile, which do the work. An import takes one element at a time: read
 * its attributes, check the name, find or add the group, add the device. Refused elements are
 * counted but do not stop the loop, while a full device list does. Once a file is chosen, every
 * outcome goes through finish(), which shows the toast and fills the report.
 */
#include "CDeviceListFile.h"

#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/PasswordCipher.h"
#include "core/VistrelLog.h"
#include "platform/CXmlLoader.h"
#include "ui/FancyMessageBox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStringDecoder>

#include <tinyxml.h>

#include <cstring>

namespace {

// What a device or group name may hold, as the device and group dialogs check it.
const int kNameBytes = 64;
// Each of these is refused wherever it stands in the name. The device page has the same nine
// characters in kForbiddenNameChars; keep the two in step, or a name typed there could be refused
// on import.
const QString kForbiddenDeviceNameChars = QStringLiteral("?\\/*\"<>|'");

// Static inside the function, so it exists from the first call on, in whatever order setters and
// users run. Empty means the toolkit's own dialog.
CDeviceListFile::FileDialog &saveDialog()
{
    static CDeviceListFile::FileDialog dialog;
    return dialog;
}

CDeviceListFile::FileDialog &openDialog()
{
    static CDeviceListFile::FileDialog dialog;
    return dialog;
}

// Looks the text up in the page's translation context. The literal is the key, so rewording one
// loses its translation.
QString tr(const char *text)
{
    return QCoreApplication::translate("CDeviceManagerWidget", text);
}

// The file's texts are the record's 8-bit bytes: UTF-8 here. Bytes that are
// not UTF-8 (a file from a client with another code page) are taken as Latin-1
// rather than turned into replacement characters.
QString attributeText(const TiXmlElement *element, const char *name)
{
    // A missing attribute gives a null string, which isEmpty() treats like an empty one. As an
    // example of the fallback, the bytes E9 74 are not valid UTF-8 and come back as "ét".
    const char *value = element->Attribute(name);
    if (!value)
        return QString();
    const QByteArray bytes(value);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

// The limit counts UTF-8 bytes and leaves room for a terminator: 63 bytes pass and 64 do not, so
// 32 two-byte letters are already too long. readDevice trims the name first, so one made of blanks
// arrives empty and is refused.
bool deviceNameAccepted(const QString &name)
{
    if (name.isEmpty() || name.toUtf8().size() >= kNameBytes)
        return false;
    for (const QChar c : name) {
        if (kForbiddenDeviceNameChars.contains(c))
            return false;
    }
    return true;
}

bool groupNameAccepted(const QString &name)
{
    return !name.isEmpty() && name.toUtf8().size() < kNameBytes && !name.contains(QLatin1Char('\''));
}

// The group a device of the file goes to. Groups are matched by name; a
// group that cannot be found nor added leaves the device in the default group.
int groupFor(CGlobalLogic *facade, int fileGroup, const QString &groupName)
{
    // Only the value 0 is taken from the file's group number; any other number merely says that
    // the name has to be looked up.
    if (fileGroup == 0)
        return 0;
    Tesra_DeviceGroupInfo group;
    std::memset(&group, 0, sizeof group);
    if (facade->getGroupInfoByName(groupName, &group) > 0)
        return group.ID;
    if (!groupNameAccepted(groupName))
        return 0;
    // A group added here stays even when addDevice then refuses the device.
    const int added = facade->addGroup(groupName);
    return added > 0 ? added : 0;
}

// One element's attributes, with the password already deciphered. The import makes a fresh one per
// element, so nothing carries over from the previous device.
struct FileDevice
{
    int groupId = 0;
    QString groupName;
    QString name;
    QString address;
    int port = 0;
    QString serial;
    QString user;
    QString password;
    int loginType = 0;
    int vendor = 0;
    int channels = 0;
    int deviceType = 0;
};

// False for an element that lacks one of the integers (another element
// among the devices, or a damaged one): it is not added.
bool readDevice(const TiXmlElement *element, FileDevice *device)
{
    const struct
    {
        const char *name;
        int *value;
    } integers[] = { { "GroupID", &device->groupId }, { "Port", &device->port }, { "LoginType", &device->loginType },
        { "Vendor", &device->vendor }, { "ChanNum", &device->channels }, { "DevcType", &device->deviceType } };
    for (const auto &integer : integers) {
        // A missing attribute and one that is not a number both end here. The struct may be half
        // filled by then, so its contents count only when true is returned.
        if (element->QueryIntAttribute(integer.name, integer.value) != TIXML_SUCCESS)
            return false;
    }
    device->groupName = attributeText(element, "GroupName").trimmed();
    device->name = attributeText(element, "Name").trimmed();
    device->address = attributeText(element, "IP");
    device->serial = attributeText(element, "SN");
    device->user = attributeText(element, "UserName");
    // Text that is not whole blocks of upper-case hexadecimal (or longer than
    // a stored password can be) leaves the password empty.
    const QString cipher = attributeText(element, "Password");
    if (cipher.size() > 200 || !decryptPassword(cipher, &device->password))
        device->password.clear();
    return true;
}

// The toast does not depend on the report: it is shown for a null report too, and skipped only for
// an empty message.
void finish(CDeviceListFile::Report *report, int result, const QString &message)
{
    if (!message.isEmpty())
        showFancyMessage(message);
    if (report) {
        report->result = result;
        report->message = message;
    }
}

} // namespace

void CDeviceListFile::setSaveFileDialog(FileDialog dialog)
{
    saveDialog() = std::move(dialog);
}

void CDeviceListFile::setOpenFileDialog(FileDialog dialog)
{
    openDialog() = std::move(dialog);
}

QString CDeviceListFile::proposedFileName(const QDateTime &now)
{
    return now.toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral("_Device.xml");
}

int CDeviceListFile::exportDevices(QWidget *parent, Report *report)
{
    const QString caption = QStringLiteral("Backup File");
    const QString initial = QDir::homePath() + QLatin1Char('/') + proposedFileName(QDateTime::currentDateTime());
    const QString filter = QStringLiteral("XML Files (*.xml)");
    // An empty std::function tests false and selects the toolkit's dialog; calling it would throw.
    const QString path = saveDialog() ? saveDialog()(parent, caption, initial, filter)
                                      : QFileDialog::getSaveFileName(parent, caption, initial, filter);
    if (report)
        *report = Report();
    // The report was just reset, so its result reads Cancelled whatever the caller's struct held
    // before.
    if (path.isEmpty())
        return Cancelled;
    return exportToFile(path, report);
}

int CDeviceListFile::exportToFile(const QString &path, Report *report)
{
    if (report) {
        *report = Report();
        report->path = path;
    }
    if (CGlobalData::Instance()->exportDeviceListXml(path)) {
        finish(report, Succeeded, tr("Successfully exported device congfig file!"));
        return Succeeded;
    }
    finish(report, Failed, tr("Failure exported device congfig file!"));
    return Failed;
}

int CDeviceListFile::importDevices(QWidget *parent, Report *report)
{
    const QString caption = tr("Select XML File");
    const QString initial = QDir::homePath();
    const QString filter = tr("XML File") + QStringLiteral("(*.xml)");
    const QString path = openDialog() ? openDialog()(parent, caption, initial, filter)
                                      : QFileDialog::getOpenFileName(parent, caption, initial, filter);
    if (report)
        *report = Report();
    if (path.isEmpty())
        return Cancelled;
    return importFromFile(path, report);
}

int CDeviceListFile::importFromFile(const QString &path, Report *report)
{
    // A local report stands in for a null one, because the counters decide the result. The path
    // must not refer to report->path: the reset would empty it before it is read.
    Report local;
    Report &out = report ? *report : local;
    out = Report();
    out.path = path;

    // A file that cannot be read or parsed has no root: nothing is added.
    TiXmlDocument document;
    QString refusal;
    CXmlLoader::LoadFile(&document, path, CXmlLoader::TinyXmlWritten, &refusal, TIXML_DEFAULT_ENCODING);
    const TiXmlElement *root = document.FirstChildElement("DeviceManager");
    if (!root) {
        qCDebug(lcVistrelDevices) << "CDeviceListFile: no device list in" << path << refusal;
        finish(&out, NotAList, QString());
        return NotAList;
    }

    CGlobalLogic *facade = CGlobalLogic::Instance();
    // After the first Device element every element counts as a device.
    for (const TiXmlElement *element = root->FirstChildElement("Device"); element;
         element = element->NextSiblingElement()) {
        ++out.devices;
        FileDevice device;
        if (!readDevice(element, &device)) {
            qCDebug(lcVistrelDevices) << "CDeviceListFile: element" << out.devices << "is not a device";
            continue;
        }
        if (!deviceNameAccepted(device.name)) {
            qCDebug(lcVistrelDevices) << "CDeviceListFile: device name refused" << device.name;
            QCoreApplication::processEvents();
            continue;
        }
        const int group = groupFor(facade, device.groupId, device.groupName);
        // For login type 2 the serial gets a fixed tail: "S1" is added as "S1_000000000000".
        if (device.loginType == 2)
            device.serial = QStringLiteral("%1_000000000000").arg(device.serial);
        // The last argument 1 is what the device page passes while its checkBoxAutoModIP is not
        // ticked.
        const int result = facade->addDevice(group, device.loginType, device.address, device.port, device.serial,
            device.user, device.password, device.name, device.vendor, device.channels, device.deviceType, 1);
        // Overwritten before the result is examined, so the early return for a full list comes
        // after it as well.
        device.password.fill(QLatin1Char('\0'));
        if (result == -100) {
            finish(&out, LimitReached, tr("Import failed!"));
            return LimitReached;
        }
        if (result > 0)
            ++out.added;
        QCoreApplication::processEvents();
    }

    // Five elements, one without Port and one with a refused name, give added 3 of 5 and Partial
    // if the rest are added. A root without Device elements compares 0 with 0 and counts as
    // Succeeded.
    if (out.added == out.devices) {
        finish(&out, Succeeded, tr("Successfully imported device config file!"));
        return Succeeded;
    }
    finish(&out, Partial, tr("Imported %1 of %2 devices").arg(out.added).arg(out.devices));
    return Partial;
}
