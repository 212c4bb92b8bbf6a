// Shows the TV-wall page with a scheme of three decoders, the decoder screen
// with its window states, the scheme name dialog and both decoder channel
// dialogs in the default skin at one interface scale, on the recording
// stand-in of the client library, and saves screenshots. Fails when a
// picture of the style sheet or of the dialogs' title bars is missing, or a
// shot is empty or not of the widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_tvwall_gallery <output folder> [zoom level]
#include "CExportRecorder.h"
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "platform/CAppFolder.h"
#include "tesralink/TesraDeviceRecords.h"
#include "tvwall/CDecCofingPanel.h"
#include "tvwall/CDecoderDisplayBox.h"
#include "tvwall/CDigiChannelCfgPanel.h"
#include "tvwall/CInputDialog.h"
#include "tvwall/CRemoteChannelCfgPanel.h"
#include "tvwall/QTVWallScene.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardItem>
#include <QStandardItemModel>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// The operator whose folder holds the schemes.
extern "C" int Tesra_Client_GetLoginedUser(Tesra_UserInfo *user)
{
    // Without a record to fill, the call reports 0, and nothing is written.
    if (!user)
        return 0;
    std::memset(user, 0, sizeof *user);
    // Has to match the last part of the folder in writeSchemes(), data/users/admin, or the schemes
    // would lie in another user's folder.
    std::strcpy(user->Name, "admin");
    return 1;
}

namespace {

// Registers a device with the recorder as logged in: each one gets login handle 1 and status 1.
// The id is what ties it to the devID of a window in writeSchemes().
void addDevice(int id, int type, int analog, int digital, const char *name)
{
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    info.DeviceID = id;
    info.DeviceType = type;
    info.AnalogChan = analog;
    info.DigitalChan = digital;
    info.LoginHandle = 1;
    info.Status = 1;
    std::strncpy(info.Name, name, sizeof info.Name - 1);
    std::strcpy(info.Address, "192.168.1.60");
    CExportRecorder::AddDevice(info);
}

// A decoder record that shows every window state.
void serveDecoderRecord()
{
    // Zeroed as a whole, so the channels after the first 14 and the fields not set below stay
    // zero.
    auto record = std::make_unique<DIGIT_CHANNEL_CONFIG_INFO>();
    std::memset(record.get(), 0, sizeof *record);
    const char *addresses[] = { "192.168.1.64", "192.168.1.65", "10.20.30.40" };
    // The 14 channels match the digital count main() gives device 7. The states repeat every five:
    // 0 and 2 are single links with an address, 1 has SingleLinkConfig off, 3 has ConnectMode 1,
    // and 4 is disabled. So channels 4 and 9 are the disabled ones.
    for (int k = 0; k < 14; ++k) {
        DIGIT_CHANNEL_ENTRY &e = record->Channels[k];
        e.Enable = k % 5 != 4;
        e.ConnectMode = k % 5 == 3 ? 1 : 0;
        e.SingleLinkConfig = k % 5 == 1 ? 0 : 1;
        // For example, k = 7 gives 7 % 5 = 2, so it gets an address: the second one, as 7 % 3 = 1,
        // with remote channel 7 % 4 = 3.
        if (k % 5 == 0 || k % 5 == 2) {
            std::strcpy(e.RemoteConfigs[0].IpAddress, addresses[k % 3]);
            e.RemoteConfigs[0].RemoteChannel = k % 4;
        }
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(record.get());
    // The vector holds its own copy of the bytes, so the record may be freed when this function
    // returns. The answer is registered under the call's name and the configuration type.
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfig_V2", TESRA_CFG_DIGIT_CHANNEL,
        std::vector<unsigned char>(bytes, bytes + sizeof *record));
}

// Fills the device lists by hand, decoders in model 2 and cameras in model 3. The decoder names
// repeat those main() passes to addDevice(), so the lists and the scheme windows agree.
void fillLists()
{
    CModelManager *models = CModelManager::Instance();
    const struct
    {
        int model;
        const char *name;
        const char *icon;
    } rows[] = { { 2, "Hall decoder", "/icons/DVR_Connected.png" }, { 2, "Lobby decoder", "/icons/DVR_Connected.png" },
        { 3, "Gate camera", "/icons/IPC_Connected.png" }, { 3, "Parking camera", "/icons/IPC_Connected.png" } };
    for (const auto &row : rows) {
        auto *item = new QStandardItem(QIcon(CAppFolder::FilePath(QLatin1String(row.icon))), QLatin1String(row.name));
        // The model takes ownership of the item, so it is not deleted here.
        models->model(row.model)->appendRow(item);
    }
}

// Writes the scheme file for the logged-in operator; main() calls it before shoot() builds the
// panel.
void writeSchemes()
{
    const QString folder = CAppFolder::Path() + QStringLiteral("/data/users/admin");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/DecoderXml.xml"));
    // WriteOnly empties an existing file, so no older schemes remain in it.
    file.open(QIODevice::WriteOnly);
    // Scheme 1 holds three windows of one size: right is left + 299 and bottom is top + 199, as in
    // 60 to 359 and 60 to 259. Their devID values 7 and 8 are added in main(), while 9 is not.
    // Scheme 2 has no windows, and the global index 3 is one above the highest scheme id.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PPRPROGRAM>"
               "<PROGRAM id=\"1\" name=\"Hall\" used=\"1\">"
               "<WND devID=\"7\" name=\"Hall decoder\" left=\"60\" top=\"60\" right=\"359\" bottom=\"259\" />"
               "<WND devID=\"8\" name=\"Lobby decoder\" left=\"420\" top=\"60\" right=\"719\" bottom=\"259\" />"
               "<WND devID=\"9\" name=\"Spare decoder\" left=\"60\" top=\"320\" right=\"359\" bottom=\"519\" />"
               "</PROGRAM><PROGRAM id=\"2\" name=\"Night shift\" used=\"0\" />"
               "<GLOBAL index=\"3\" /></PPRPROGRAM>");
}

void shoot(const QString &out, int *failures)
{
    CDecCofingPanel panel;
    panel.resize(px(1100), px(700));
    // Device 9 is the "Spare decoder" window of the scheme. It is reported as disconnected before
    // the panel is shown, so the first shot is taken after that change.
    panel.scene()->onDeviceDisconnect(9);
    panel.show();
    settle(300);
    saveShot(&panel, out, QStringLiteral("tvwall_panel"), failures);

    // Device 7 is the one with 14 digital channels, the number that serveDecoderRecord() fills.
    panel.onShowDecoderDisplay(7);
    settle(400);
    // The box may be null; that counts as one failure, and the remaining dialogs are still shot.
    if (CDecoderDisplayBox *box = panel.displayBox()) {
        saveShot(box, out, QStringLiteral("decoder_box"), failures);
        box->hide();
    } else {
        std::printf("decoder_box FAILED (no box)\n");
        ++*failures;
    }

    // The panel is its parent, yet it lives on the stack. Being declared later, it is destroyed
    // first and leaves the panel's children before the panel would delete them. Keep this order.
    CInputDialog name(&panel);
    name.setPanel(&panel);
    name.setWindowTitle(QObject::tr("New Scheme"));
    name.setPrompt(QStringLiteral("Scheme Name:"));
    name.lineEdit()->setText(QStringLiteral("New Scheme 1"));
    name.show();
    settle(200);
    saveMaskedShot(&name, out, QStringLiteral("scheme_name"), failures);
    name.hide();

    // Gets no values from here, so it is shot as it opens.
    CDigiChannelCfgPanel digital;
    digital.show();
    settle(200);
    saveShot(&digital, out, QStringLiteral("digital_channel"), failures);
    digital.hide();

    CRemoteChannelCfgPanel remote;
    // All six fields are filled before show(), so the shot does not depend on a channel having
    // been chosen.
    remote.nameEdit()->setText(QStringLiteral("Auto"));
    remote.channelEdit()->setText(QStringLiteral("1"));
    remote.ipEdit()->setText(QStringLiteral("192.168.1.64"));
    remote.portEdit()->setText(QStringLiteral("34567"));
    remote.userEdit()->setText(QStringLiteral("admin"));
    remote.passwordEdit()->setText(QStringLiteral("secret"));
    remote.show();
    settle(200);
    saveShot(&remote, out, QStringLiteral("remote_channel"), failures);
    remote.hide();
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_tvwall_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    QStringList pictures = styleSheetPictures();
    // Each of the three buttons is looked for both in the current skin's folder and in the
    // program's own skin folder, which adds six pictures to the check.
    for (const char *button : { "sys_cls", "sys_max", "sys_normal" }) {
        pictures << skinPath() + QStringLiteral("/buttons/%1.png").arg(QLatin1String(button));
        pictures << CAppFolder::Path() + QStringLiteral("/skin/buttons/%1.png").arg(QLatin1String(button));
    }
    if (!picturesLoad(pictures))
        ++failures;
    CGlobalLogic::Instance();
    // Everything the pages read is set up from here to writeSchemes(), because shoot() builds the
    // panel at its start. Hall decoder has 2 analog and 14 digital channels; Lobby decoder has 4
    // analog and no digital ones.
    addDevice(7, 3, 2, 14, "Hall decoder");
    addDevice(8, 3, 4, 0, "Lobby decoder");
    serveDecoderRecord();
    fillLists();
    writeSchemes();

    shoot(out, &failures);

    // Runs after shoot() has destroyed its widgets, so no panel or dialog of it is left when the
    // message box and the singletons are taken down.
    FancyMessageBox::destroyInstance();
    CGlobalLogic::UnInstance();
    CModelManager::UnInstance();
    CGlobalData::UnInstance();
    // 1 stands for one or more failures; 2 is kept for a missing output folder argument.
    return failures == 0 ? 0 : 1;
}
