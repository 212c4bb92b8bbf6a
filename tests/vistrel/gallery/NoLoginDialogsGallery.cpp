// Shows the dialogs that reach a device without a log-in in the default skin
// at one interface scale, against the real library and a simulated device:
// the account set-up dialog, the log-in dialog for each way a device reveals
// its random account, the IP change dialog of a searched device and the
// three pages of the password retrieval dialog (the codes page with the
// simulator's three codes). Fails when a shot is empty, a dialog does not
// have its fixed size or the simulator's answers do not arrive. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_nologin_dialogs_gallery <output folder> [zoom level]
#include "CDevsimFixture.h"
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devices/dialogs/CInitUserInfoDlg.h"
#include "devices/dialogs/CInitUserInfoDlgV2.h"
#include "devices/dialogs/CModifyDeviceIP.h"
#include "devices/dialogs/CRetrievePswDlg.h"
#include "ui/CCapsLockTipsLineEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Takes the size in unscaled units and applies px() itself, so callers pass the same numbers at
// every zoom level. The message prints the real pixels; a mismatch is counted and the run goes on.
void checkSize(QWidget *dialog, int width, int height, const char *name, int *failures)
{
    if (dialog->size() != QSize(px(width), px(height))) {
        std::fprintf(stderr, "%s is %dx%d\n", name, dialog->width(), dialog->height());
        ++*failures;
    }
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    // Checked after QApplication has removed its own options from argc, whereas the zoom level was
    // read from the raw arguments.
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_nologin_dialogs_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    CDevsimFixture sim;
    // The verification code here must stay equal to the one typed into the codes page further
    // down, or the dialog does not move on to its last page.
    const QJsonObject safety { { "questions", QJsonArray { "Name of your first pet?", "Town you were born in?" } },
        { "answers", QJsonArray { "river", "lantern" } }, { "verifyCode", "482913" }, { "setResetUser", 1 },
        { "codes",
            QJsonObject { { "VerifyQRCode", "verify:SN7:4417" }, { "AppQRCode", "https://example.invalid/app" },
                { "IOSAppQRCode", "https://example.invalid/ios" } } } };
    // Several later steps repeat these values: setDevice looks the device up by this serial and
    // MAC, and the set-up and log-in dialogs are given this random account's name.
    const QJsonObject simDevice { { "name", "Porch" }, { "serial", "SN7" }, { "mac", "00:11:22:33:44:77" },
        { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", "old-pw" } } } }, { "safety", safety },
        { "randomAccount", QJsonObject { { "user", "r4nd0m" }, { "password", "Xy7kP2q" } } } };
    std::string error;
    // Nothing after this can work without the device, so a failed start ends the run instead of
    // being counted.
    if (!sim.Start(QJsonObject { { "devices", QJsonArray { simDevice } } }, &error)) {
        std::fprintf(stderr, "the simulator did not start: %s\n", error.c_str());
        return 1;
    }
    // Set before the facade is created below, and overwriting any value from the caller's
    // environment, so that discovery is directed at the simulator.
    setenv("TESRA_DISCOVERY", sim.DiscoveryList().c_str(), 1);
    home.setDiscovery(sim.DiscoveryList());
    // Address and port are read back from the running simulator, because the device description
    // above does not fix them. Entry 0 is the one device configured.
    const QByteArray address = QByteArray::fromStdString(sim.Devices().at(0).address);
    const int port = sim.Devices().at(0).port;
    CGalleryHome::applySkin(app);

    int failures = 0;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // This is the log-in to the client itself, not to the device; a result other than 1 ends the
    // run.
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }

    {
        // Each dialog lives in its own block, so it is destroyed before the next one is built.
        CInitUserInfoDlg dialog;
        dialog.setRandomUser(address, port, "r4nd0m", "Xy7kP2q");
        dialog.lineEditUserName()->setText(QStringLiteral("operator"));
        dialog.lineEditPassword()->setText(QStringLiteral("n3w-pw"));
        dialog.lineEditConfirm()->setText(QStringLiteral("n3w-pw"));
        dialog.show();
        settle();
        saveMaskedShot(&dialog, out, QStringLiteral("init_user"), &failures);
        checkSize(&dialog, 360, 320, "init_user", &failures);
    }
    // The same dialog is shown three times, and only the password handed to setRandomUser differs.
    // The last one matches the random account of the simulated device.
    const struct
    {
        const char *password;
        const char *name;
    } logins[] = { { "101", "login_101" }, { "102", "login_102" }, { "Xy7kP2q", "login_random_password" } };
    for (const auto &login : logins) {
        CInitUserInfoDlgV2 dialog;
        dialog.setRandomUser(address, port, "r4nd0m", login.password);
        dialog.show();
        settle();
        saveMaskedShot(&dialog, out, QLatin1String(login.name), &failures);
        checkSize(&dialog, 360, 320, login.name, &failures);
    }
    {
        // The search has to run first, since setDevice below succeeds only for a device that it
        // found.
        facade->searchDevice(1500, true, 0);
        CModifyDeviceIP dialog;
        // A miss is counted but the dialog is still shown and shot, which helps to see what went
        // wrong.
        if (dialog.setDevice(QStringLiteral("SN7"), QStringLiteral("00:11:22:33:44:77")) != 1) {
            std::fprintf(stderr, "the LAN search did not find the device\n");
            ++failures;
        }
        dialog.lineEditPassword()->setText(QStringLiteral("old-pw"));
        dialog.show();
        settle();
        saveMaskedShot(&dialog, out, QStringLiteral("modify_ip"), &failures);
        checkSize(&dialog, 350, 300, "modify_ip", &failures);
    }
    {
        // The password given here is not the one the simulator holds for this user, so the
        // retrieval starts from a device whose stored log-in is wrong. The returned id ties the
        // dialog to that entry.
        const int device = facade->addDevice(
            0, 0, QString::fromLatin1(address), port, QString(), "admin", "guess", "Porch", 0, 4, 1, 0);
        CRetrievePswDlg dialog;
        dialog.setDeviceId(device);
        dialog.show();
        // Waits for both the end of the request and the filled combo box. One entry is expected in
        // it, although the simulator is configured with two questions.
        if (!settleUntil([&] { return !dialog.isWaiting() && dialog.comboBoxQuestion()->count() == 1; })) {
            std::fprintf(stderr, "the safety questions did not arrive\n");
            ++failures;
        }
        settle();
        saveMaskedShot(&dialog, out, QStringLiteral("retrieve_questions"), &failures);
        checkSize(&dialog, 480, 390, "retrieve_questions", &failures);

        dialog.btnSafeQsForget()->click();
        // The picture is looked at only if the wait succeeded; a timeout or an empty picture adds
        // one failure, not two.
        if (!settleUntil([&] { return !dialog.isWaiting(); }) || dialog.labelIosQRCode()->pixmap().isNull()) {
            std::fprintf(stderr, "the codes did not arrive\n");
            ++failures;
        }
        settle();
        saveMaskedShot(&dialog, out, QStringLiteral("retrieve_codes"), &failures);

        dialog.editQSCode()->setText(QStringLiteral("482913"));
        dialog.btnQSCodeConfirm()->click();
        // Page indexes start at 0, so 2 is the third page, the one for the new password. Reaching
        // it shows that the code was accepted.
        if (!settleUntil([&] { return dialog.stackedWidget()->currentIndex() == 2; })) {
            std::fprintf(stderr, "the verification code was not taken\n");
            ++failures;
        }
        // The fields are filled for the picture only; no confirm button is clicked afterwards, so
        // the password is not submitted.
        dialog.lineEditPsw()->setText(QStringLiteral("fresh-pw"));
        dialog.lineEditConfirmPsw()->setText(QStringLiteral("fresh-pw"));
        settle();
        saveMaskedShot(&dialog, out, QStringLiteral("retrieve_new_password"), &failures);
    }
    // The facade is released while the simulator still runs, and the simulator is stopped last.
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    sim.Stop();
    return failures == 0 ? 0 : 1;
}
