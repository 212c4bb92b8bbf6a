/*
 * Simulates an account service over TCP on loopback, holding accounts and their devices in memory.
 * A connection sends hello to get a nonce, then logs in with a proof built on it, and may then
 * list, add, change or delete devices whose credentials travel sealed under a key from the same
 * nonce. Update queries need neither step. OnFrame filters each request, lets an armed fault
 * replace the answer, and otherwise passes it to Handle. HandleControl is the side door that dumps
 * the state and arms those faults.
 */
#include "CSimCloudServer.h"

#include "CSimConnection.h"
#include "CWireAuth.h"
#include "CWireCloud.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "Nimbrel.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

namespace {

std::vector<uint8_t> Result(int32_t result)
{
    return CWireWriter().PutI32(result).Take();
}

std::string Std(const QString &text)
{
    return text.toStdString();
}

QString Text(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

// The configuration is copied into m_config, and device edits by clients change that copy, not the
// caller's object.
CSimCloudServer::CSimCloudServer(const CSimCloudConfig &config, bool verbose, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_verbose(verbose)
{ }

bool CSimCloudServer::Start(QString &error)
{
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, static_cast<quint16>(m_config.port))) {
        error = QStringLiteral("cloud: cannot listen on 127.0.0.1:%1: %2")
                    .arg(m_config.port)
                    .arg(m_server->errorString());
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, [this] { OnNewConnection(); });
    return true;
}

quint16 CSimCloudServer::Port() const
{
    // Gives 0 as long as there is no server object, which Start creates.
    return m_server ? m_server->serverPort() : 0;
}

void CSimCloudServer::OnNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto *link = new CSimConnection(
            socket, m_nextSession++,
            [this](CSimConnection *l, const wire::WireHeader &h, const std::vector<uint8_t> &p) { OnFrame(l, h, p); },
            this);
        // Deletion waits for the event loop, so a link whose socket drops while its frame is being
        // handled stays valid until that handler returns.
        connect(socket, &QTcpSocket::disconnected, link, &QObject::deleteLater);
    }
}

// Serves both as the filter for accepted message types and as the vocabulary for faults. An empty
// result makes OnFrame abort the link, so a new request type needs a name here as well as in the
// ops list of HandleControl.
QString CSimCloudServer::OpName(uint16_t type)
{
    switch (type) {
    case wire::MsgCloudHello:
        return QStringLiteral("hello");
    case wire::MsgCloudLogin:
        return QStringLiteral("login");
    case wire::MsgCloudDeviceList:
        return QStringLiteral("list");
    case wire::MsgCloudAddDevice:
        return QStringLiteral("add");
    case wire::MsgCloudChangeDevice:
        return QStringLiteral("change");
    case wire::MsgCloudDeleteDevice:
        return QStringLiteral("delete");
    case wire::MsgCloudTestUpdate:
        return QStringLiteral("update");
    default:
        return QString();
    }
}

// The first armed fault that fits is used, in the order they were armed; one with an empty op fits
// any request. With count 2, the first hit leaves 1 and the second leaves 0 and removes the entry.
// When nothing fits, the output is left untouched.
bool CSimCloudServer::TakeFault(const QString &op, Fault *fault)
{
    for (int i = 0; i < m_faults.size(); ++i) {
        Fault &armed = m_faults[i];
        if (!armed.op.isEmpty() && armed.op != op) {
            continue;
        }
        *fault = armed;
        // The copy is made before this step because armed refers to the list element that may be
        // removed here.
        if (--armed.count <= 0) {
            m_faults.removeAt(i);
        }
        return true;
    }
    return false;
}

void CSimCloudServer::OnFrame(CSimConnection *link, const wire::WireHeader &header, const std::vector<uint8_t> &payload)
{
    const QString op = OpName(header.type);
    if (op.isEmpty() || (header.flags & wire::FlagAnswer)) {
        // Not a request of this service: nothing else speaks on this port.
        link->Abort();
        return;
    }
    if (m_verbose) {
        printf("devsim cloud request %s from %s\n", qPrintable(op), qPrintable(link->Peer()));
        // Without the flush, output going to a pipe or a file would sit in the buffer and show up
        // late.
        fflush(stdout);
    }
    Fault fault;
    // A faulted request never reaches Handle, so it changes nothing: a faulted hello keeps the old
    // nonce, and a faulted update query is not recorded. A silent fault sends no answer but leaves
    // the connection open.
    if (TakeFault(op, &fault)) {
        if (!fault.silent) {
            link->Answer(header, Result(fault.error));
        }
        return;
    }
    link->Answer(header, Handle(link, header.type, payload));
}

SimCloudAccount *CSimCloudServer::FindAccount(const QString &name)
{
    for (SimCloudAccount &account : m_config.accounts) {
        if (account.name == name) {
            return &account;
        }
    }
    return nullptr;
}

// The pointer leads into the account's own list, so it must not be used after a device is added or
// removed. The index is written only on a hit.
SimCloudDevice *CSimCloudServer::FindDevice(SimCloudAccount &account, const QString &serial, int *index)
{
    for (int i = 0; i < account.devices.size(); ++i) {
        if (account.devices[i].serial == serial) {
            if (index) {
                *index = i;
            }
            return &account.devices[i];
        }
    }
    return nullptr;
}

// The key depends on the password, the link's nonce and the account name, so both ends must use
// the nonce of the latest hello. It is empty if the link's user has no account.
std::vector<uint8_t> CSimCloudServer::SealKey(const CSimConnection *link)
{
    SimCloudAccount *account = FindAccount(link->user);
    return account ? CWireCloud::SealKey(Std(account->password), link->nonce, Std(account->name))
                   : std::vector<uint8_t>();
}

std::vector<uint8_t> CSimCloudServer::Handle(CSimConnection *link, uint16_t type, const std::vector<uint8_t> &payload)
{
    CWireReader reader(payload);
    if (type == wire::MsgCloudHello) {
        // A repeated hello replaces the nonce and thereby the sealing key, so the login is reset
        // with it and the client must prove itself again.
        link->nonce = CWireAuth::MakeNonce();
        link->purpose = 0;
        link->loggedIn = false;
        return CWireWriter().PutI32(NIMBREL_OK).PutBytes(link->nonce.data(), link->nonce.size()).Take();
    }
    // Placed before the nonce and login checks, so it works on a fresh connection. In the answer,
    // the first number is the result of the call and the second is the configured update status.
    if (type == wire::MsgCloudTestUpdate) {
        std::string product, build, version;
        if (!reader.GetText(product) || !reader.GetText(build) || !reader.GetText(version)) {
            return Result(NIMBREL_ERR_PARAM);
        }
        m_updateQueries.append(
            QJsonObject { { "product", Text(product) }, { "build", Text(build) }, { "version", Text(version) } });
        return CWireWriter()
            .PutI32(NIMBREL_OK)
            .PutI32(m_config.updateStatus)
            .PutText(Std(m_config.updateVersion))
            .PutText(Std(m_config.updateInfo))
            .PutText(Std(m_config.updateDetail))
            .Take();
    }
    // An empty nonce means no hello has come yet; login and the device requests all depend on one.
    if (link->nonce.empty()) {
        return Result(NIMBREL_ERR_FAILED);
    }
    if (type == wire::MsgCloudLogin) {
        std::string name;
        std::vector<uint8_t> proof;
        if (!reader.GetText(name) || !reader.GetBytes(proof)) {
            return Result(NIMBREL_ERR_PARAM);
        }
        SimCloudAccount *account = FindAccount(Text(name));
        if (!account) {
            return Result(NIMBREL_ERR_NO_USER);
        }
        // The request carries a proof rather than the password; the server computes the same proof
        // from its stored password, this link's nonce and the name as sent.
        const std::vector<uint8_t> expected = CWireCloud::LoginProof(Std(account->password), link->nonce, name);
        if (!CWireAuth::SameProof(proof, expected)) {
            return Result(NIMBREL_ERR_PASSWORD);
        }
        link->loggedIn = true;
        link->user = account->name;
        return Result(NIMBREL_OK);
    }
    // The link stores only the user name, so the account is looked up afresh for each request.
    SimCloudAccount *account = link->loggedIn ? FindAccount(link->user) : nullptr;
    if (!account) {
        return Result(NIMBREL_ERR_FAILED);
    }
    const std::vector<uint8_t> key = SealKey(link);
    if (type == wire::MsgCloudDeviceList) {
        CWireWriter answer;
        answer.PutI32(account->devices.size());
        for (int i = 0; i < account->devices.size(); ++i) {
            const SimCloudDevice &device = account->devices[i];
            // The label ties each sealed entry to its place and serial: a device with serial A1 in
            // second place uses "list:1:A1". The client has to count entries from 0 in the order
            // received.
            const std::vector<uint8_t> sealed = CWireCloud::SealCredentials(
                key, "list:" + std::to_string(i) + ":" + Std(device.serial), Std(device.user), Std(device.password));
            answer.PutText(Std(device.serial)).PutText(Std(device.name)).PutBytes(sealed.data(), sealed.size());
        }
        return answer.Take();
    }
    if (type == wire::MsgCloudAddDevice || type == wire::MsgCloudChangeDevice) {
        const bool add = type == wire::MsgCloudAddDevice;
        std::string serial, name, address, port, user, password;
        std::vector<uint8_t> sealed;
        // The reads follow the wire order and stop at the first failure. An add carries serial,
        // name, address, port and the sealed credentials; a change leaves out address and port.
        // The labels differ too: "add:A1" against "change:A1" for the same device.
        bool ok = reader.GetText(serial) && reader.GetText(name);
        if (add) {
            ok = ok && reader.GetText(address) && reader.GetText(port);
        }
        ok = ok && reader.GetBytes(sealed)
            && CWireCloud::OpenCredentials(key, (add ? "add:" : "change:") + serial, sealed, user, password);
        if (!ok) {
            return Result(NIMBREL_ERR_PARAM);
        }
        // The initializers follow the field order of SimCloudDevice. For a change, address and
        // port are empty here, and CheckDevice sees them that way; an empty text from it means the
        // device is accepted.
        SimCloudDevice device { Text(serial), Text(name), Text(user), Text(password), Text(address), Text(port) };
        if (!CSimCloudConfig::CheckDevice(device).isEmpty()) {
            return Result(NIMBREL_ERR_PARAM);
        }
        if (add) {
            // A serial may exist once across all accounts, so adding a device the user already has
            // is refused as taken too.
            for (SimCloudAccount &other : m_config.accounts) {
                if (FindDevice(other, device.serial)) {
                    return Result(NIMBREL_ERR_DEVICE_TAKEN);
                }
            }
            account->devices.push_back(device);
            return Result(NIMBREL_OK);
        }
        SimCloudDevice *stored = FindDevice(*account, device.serial);
        if (!stored) {
            return Result(NIMBREL_ERR_NO_DEVICE);
        }
        // Address and port keep their stored values, since a change request does not carry them.
        stored->name = device.name;
        stored->user = device.user;
        stored->password = device.password;
        return Result(NIMBREL_OK);
    }
    if (type == wire::MsgCloudDeleteDevice) {
        std::string serial;
        if (!reader.GetText(serial)) {
            return Result(NIMBREL_ERR_PARAM);
        }
        int index = -1;
        if (!FindDevice(*account, Text(serial), &index)) {
            return Result(NIMBREL_ERR_NO_DEVICE);
        }
        account->devices.removeAt(index);
        return Result(NIMBREL_OK);
    }
    // The types named by OpName have all returned by now; this catches one that is added there
    // without a branch here.
    return Result(NIMBREL_ERR_FAILED);
}

QJsonObject CSimCloudServer::HandleControl(const QJsonObject &request)
{
    const QString command = request.value("cmd").toString();
    if (command == QLatin1String("cloud")) {
        QJsonArray accounts;
        for (const SimCloudAccount &account : m_config.accounts) {
            QJsonArray devices;
            for (const SimCloudDevice &device : account.devices) {
                devices.append(
                    QJsonObject { { "serial", device.serial }, { "name", device.name }, { "user", device.user },
                        { "password", device.password }, { "address", device.address }, { "port", device.port } });
            }
            accounts.append(QJsonObject { { "name", account.name }, { "devices", devices } });
        }
        return QJsonObject { { "ok", true }, { "port", Port() }, { "accounts", accounts },
            { "updates", m_updateQueries } };
    }
    if (command == QLatin1String("cloudnext")) {
        Fault fault;
        fault.op = request.value("op").toString();
        const QJsonValue error = request.value("error");
        // Numbers are accepted as JSON numbers or as text. Missing or non-numeric text becomes 0,
        // which is refused below unless the fault is silent.
        fault.error = error.isDouble() ? error.toInt() : error.toString().toInt();
        const QJsonValue silent = request.value("silent");
        // Accepts true, a nonzero number or numeric text such as "1"; the text "true" converts to
        // 0 and counts as not silent.
        fault.silent = silent.isBool() ? silent.toBool() : (silent.toString().toInt() != 0 || silent.toInt() != 0);
        const QJsonValue count = request.value("count");
        // A missing, zero or negative count becomes 1, so an armed fault hits at least one
        // request.
        fault.count = qMax(1, count.isDouble() ? count.toInt() : count.toString().toInt());
        // The empty entry lets a fault without an op through, which TakeFault applies to any
        // request. The other words must match those of OpName, or the fault would never fire.
        static const QStringList ops = { QString(), "hello", "login", "list", "add", "change", "delete", "update" };
        if (!ops.contains(fault.op)) {
            return QJsonObject { { "ok", false }, { "error", QStringLiteral("unknown op %1").arg(fault.op) } };
        }
        if (!fault.silent && fault.error == 0) {
            return QJsonObject { { "ok", false }, { "error", QStringLiteral("cloudnext needs error or silent") } };
        }
        m_faults.append(fault);
        return QJsonObject { { "ok", true } };
    }
    return QJsonObject { { "ok", false }, { "error", QStringLiteral("unknown command %1").arg(command) } };
}
