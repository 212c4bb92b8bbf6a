// The library's own keys of config.ini, read through the case-insensitive INI
// layer. The application file is config.ini in the application folder; the
// user file is config.ini in the logged-in user's folder (CDataCenter).
//
// The built-in secrets (password keys, the first administrator's password,
// the cloud application identity) are settings too, with fixed defaults.
// Their values are never written to any log.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class CIniFile;

class CLibSettings
{
public:
    // "/config.ini" of the application folder, and of any other folder. The
    // application file holds secrets: it is made the owner's alone (0600)
    // whenever it is read anew.
    static QString AppConfigPath();
    static QString ConfigPathIn(const QString &folder);
    // The files the programs save whole in the application and user folders
    // (settings, keys, layouts, maps, schemes), as wildcards.
    static QStringList WholeFileNames();

    // Local/autoConnectDevice, default true.
    static bool AutoConnectDevice();
    // Local/AutoSyncSystemTime, default true.
    static bool AutoSyncSystemTime();
    // GUI/CloseAllTourVideo, default true: ending a tour closes every live window.
    static bool CloseAllTourVideo();
    // Local/RecordFormat, default 0 (AVI).
    static int RecordFormat();
    // Local/language, default the system locale's name.
    static QString Language();
    // Local/InstallationId: this installation's own name, written into the
    // tags of its recordings beside the machine's (RecordTag). A UUID made
    // and stored at the first call that may make one (`make`); empty while
    // none is stored: a name the file could not take (its disk is full) is
    // never used, as the next start would not know it.
    static QString InstallationId(bool make = true);
    // The machine's own id as the operating system keeps it (/etc/machine-id,
    // else /var/lib/dbus/machine-id); the environment variable
    // TESRA_MACHINE_ID, when set, stands for it (tests play a second machine
    // with it). Empty when there is none. Recordings carry no more than a
    // name derived from it and the application folder
    // (RecordTag::MachineName).
    static QString MachineId();

    // SeverSet/SeverIp: the cloud directory ("P2P") server, default empty.
    static QString P2PServer();
    // SeverSet/SkipP2P, default false.
    static bool SkipP2P();
    // SeverSet/Encrypt: any value but 0 asks devices for encrypted sessions; default 1.
    static bool Encrypt();
    // LanSearch/DiscoveryAddresses: "host:port" list where LAN searches and
    // network changes send their datagrams; empty (the default) leaves the
    // device SDK's own default (127.0.0.1 at the simulator's discovery port).
    static QString DiscoveryAddresses();

    enum CipherKey {
        DevicePasswordKey, // stored device passwords
        SecondPasswordKey, // the key a false key flag selects
        UserPasswordKey // client user passwords in users.db
    };
    // The 8 key bytes of the older stored form, which is still read (new
    // values use the installation's key, CSecretCipher): Security/<name> as
    // 16 hexadecimal digits, else the default.
    static QByteArray Key(CipherKey which);
    // Security/DefaultAdminPassword: the password of the administrator made on
    // the first run; an empty value counts as unset.
    static QString DefaultAdminPassword();
    // Cloud/AppId, Cloud/AppKey, Cloud/AppSecret (index 0..2): 32 lower-case
    // hexadecimal digits each.
    static QByteArray CloudIdentity(int index);
    // Cloud/AdministerLocalUsers, default false: whether a cloud account's
    // session gets the client-configuration right, and with it the local
    // users. Only the local administrator, who owns the application folder,
    // grants it.
    static bool CloudAdministersLocalUsers();
    // Cloud/Url: the cloud service's host ("host" or "host:port"), which the
    // update check asks; default the local host.
    static QByteArray CloudServer();
    // The 196-byte application record the device SDK and the cloud get: the
    // three identity texts NUL-padded to 64 bytes each, then the 32-bit value 1.
    static const int kAppInfoSize = 196;
    static void AppInfoBlock(unsigned char out[kAppInfoSize]);

private:
    // The application file as last read; read again when it changed on disk.
    static CIniFile AppConfig();
};
