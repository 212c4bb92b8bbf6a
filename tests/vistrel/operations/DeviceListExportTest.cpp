// The device list export file, compared with the expected text.
#include "OperationsTestSupport.h"
#include "core/PasswordCipher.h"

#include <QFile>
#include <QFileInfo>

#include <tinyxml.h>

#include <sys/stat.h>

namespace {

// Fills the device list, runs the export into the test's home folder and hands back the raw bytes,
// so the tests can compare the file character by character.
class DeviceListExportTest : public OperationsTest
{
protected:
    // Registers the device twice on purpose: the recorder answers for its data, and the talk entry
    // puts its id on the list that the export walks. An id with just the talk entry is left out of
    // the file.
    static void known(const Tesra_DeviceInfo &info)
    {
        CExportRecorder::AddDevice(info);
        TalkInfo talk;
        talk.device = info.DeviceID;
        CGlobalData::Instance()->insertTalk(talk);
    }

    static void addGroup(int id, const char *name)
    {
        Tesra_DeviceGroupInfo group;
        // Zeroing first keeps the name terminated, because strncpy below writes at most size - 1
        // bytes and adds no terminator to a longer name.
        std::memset(&group, 0, sizeof group);
        group.ID = id;
        std::strncpy(group.Name, name, sizeof group.Name - 1);
        CExportRecorder::AddGroup(group);
    }

    // Gives the hex text expected in a Password attribute, so the expected file need not hold
    // fixed cipher text.
    static QString cipher(const QString &password)
    {
        QString hex;
        encryptPassword(password, &hex);
        return hex;
    }

    QByteArray exported(bool *ok)
    {
        const QString path = home.FilePath(QStringLiteral("20240507_090503_Device.xml"));
        *ok = CGlobalData::Instance()->exportDeviceListXml(path);
        QFile file(path);
        // An unreadable file gives an empty array, while `ok` separately carries the export's own
        // answer.
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }
};

// Fields not set here keep the values of Tesra_InitDeviceInfo; the port 34567, the user admin and
// the DevcType 2 in the expected text come from there.
Tesra_DeviceInfo device(int id, int group, const char *name, const char *password)
{
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    info.DeviceID = id;
    info.GroupID = group;
    std::strncpy(info.Name, name, sizeof info.Name - 1);
    std::strncpy(info.Address, "127.0.0.2", sizeof info.Address - 1);
    std::strncpy(info.CloudID, "SN0001", sizeof info.CloudID - 1);
    std::strncpy(info.Password, password, sizeof info.Password - 1);
    info.AnalogChan = 4;
    info.LoginType = 0;
    info.Vendor = 8;
    return info;
}

} // namespace

TEST_F(DeviceListExportTest, DevicesAreWrittenInIdentifierOrderWithTheirAttributesInOrder)
{
    addGroup(1, "Front");
    // Device 7 goes in before device 2, so the expected order 2, 7 can come from sorting by
    // identifier but not from insertion.
    known(device(7, 1, "Yard & \"Gate\"", "secret"));
    known(device(2, 9, "Lobby <1>", ""));
    TalkInfo unknown;
    unknown.device = 5; // not readable: left out
    CGlobalData::Instance()->insertTalk(unknown);

    bool ok = false;
    const QByteArray text = exported(&ok);
    ASSERT_TRUE(ok);
    // Group 9 was not added, so device 2 gets an empty GroupName but keeps its GroupID. The
    // two-argument arg() fills %1 with the cipher of the empty password and %2 with that of
    // "secret" in one pass.
    const QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                            "<DeviceManager>\n"
                                            "    <Device GroupName=\"\" Name=\"Lobby &lt;1&gt;\" IP=\"127.0.0.2\" "
                                            "SN=\"SN0001\" Port=\"34567\" UserName=\"admin\" GroupID=\"9\" "
                                            "Password=\"%1\" LoginType=\"0\" Vendor=\"8\" DevcType=\"2\" "
                                            "ChanNum=\"4\" />\n"
                                            "    <Device GroupName=\"Front\" Name='Yard &amp; &quot;Gate&quot;' "
                                            "IP=\"127.0.0.2\" SN=\"SN0001\" Port=\"34567\" UserName=\"admin\" "
                                            "GroupID=\"1\" Password=\"%2\" LoginType=\"0\" Vendor=\"8\" "
                                            "DevcType=\"2\" ChanNum=\"4\" />\n"
                                            "</DeviceManager>\n")
                                 .arg(cipher(QString()), cipher(QStringLiteral("secret")));
    // A value with a quotation mark is printed in single quotes, as the XML library does.
    EXPECT_EQ(text.toStdString(), expected.toStdString());
    // Reading the file back shows that the escaped name returns to its original characters,
    // whichever quotes surround it.
    TiXmlDocument document;
    document.Parse(text.constData());
    const TiXmlElement *second = document.RootElement()->FirstChildElement("Device")->NextSiblingElement("Device");
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->Attribute("Name"), "Yard & \"Gate\"");
    // The empty password is still an enciphered block, never the plain text.
    EXPECT_EQ(cipher(QString()).size(), 16);
    EXPECT_FALSE(text.contains("secret"));
    QString plain;
    // The expected text was built with the same encryptPassword call, so a match there says
    // nothing about reading it back; this round trip does.
    ASSERT_TRUE(decryptPassword(cipher(QStringLiteral("secret")), &plain));
    EXPECT_EQ(plain, QStringLiteral("secret"));
}

TEST_F(DeviceListExportTest, AnEmptyListGivesAnEmptyRoot)
{
    bool ok = false;
    // The root without children is written as a self-closing element, and an empty list still
    // counts as a successful export.
    EXPECT_EQ(exported(&ok), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<DeviceManager />\n"));
    EXPECT_TRUE(ok);
}

TEST_F(DeviceListExportTest, TheFileIsTheOwnersOnly)
{
    known(device(1, 1, "a", "pw"));
    // The target already exists with wider rights, so the export has to narrow an existing file
    // and cannot rely on the mode given to a new one.
    const QString path = home.FilePath(QStringLiteral("list.xml"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The starting mode is 0644; without this step a strict umask could make the test pass by
    // itself.
    ASSERT_TRUE(QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(CGlobalData::Instance()->exportDeviceListXml(path));
    struct stat info;
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permission bits: 0600 is read and write for
    // the owner.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DeviceListExportTest, AnUnwritableFolderReportsFailureAndLeavesNoFile)
{
    // With a device on the list, the failure below can be put down to the path and not to an empty
    // list.
    known(device(1, 1, "a", "pw"));
    // A path below a plain file cannot be written, whoever runs the test.
    const QString blocker = home.FilePath(QStringLiteral("plain"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString path = blocker + QStringLiteral("/out.xml");
    EXPECT_FALSE(CGlobalData::Instance()->exportDeviceListXml(path));
    EXPECT_FALSE(QFileInfo::exists(path));
}
