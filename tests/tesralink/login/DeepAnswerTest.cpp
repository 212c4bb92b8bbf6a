// An ONVIF device that answers every request with a Body nested 50,000
// elements deep (350 KB): its first answer, to the unsigned clock request of
// the log-in, ended the whole host with a stack overflow in the XML parser.
// Through the C interface the log-in now fails with the answer error and the
// host goes on.
#include "CExportsFixture.h"
#include "LoginTestSupport.h"

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A SOAP peer on 127.0.0.1 that gives every request one answer: HTTP 200
// with a Body nested depth elements deep. It notes each request's action.
class CDeepSoapPeer
{
public:
    explicit CDeepSoapPeer(int depth)
    {
        std::string body;
        body.reserve(static_cast<size_t>(depth) * 7 + 512);
        for (int i = 0; i < depth; ++i)
            body += "<tt:a>";
        for (int i = 0; i < depth; ++i)
            body += "</tt:a>";
        const std::string envelope = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope "
                                     "xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                                     "xmlns:tt=\"http://www.onvif.org/ver10/schema\"><s:Body>"
            + body + "</s:Body></s:Envelope>";
        m_answer = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: "
            + std::to_string(envelope.size()) + "\r\nConnection: close\r\n\r\n" + envelope;

        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(local);
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0
            || listen(m_socket, 16) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr *>(&local), &length) != 0)
            return;
        m_port = ntohs(local.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CDeepSoapPeer()
    {
        // Ends the accept the thread waits in.
        if (m_socket >= 0)
            shutdown(m_socket, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            close(m_socket);
    }
    uint16_t Port() const { return m_port; }
    std::vector<std::string> Actions()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_actions;
    }

private:
    void Serve()
    {
        for (;;) {
            const int link = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (link < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;
            }
            // A client that stops sending does not hold the peer up.
            const timeval wait { 10, 0 };
            setsockopt(link, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
            std::string request;
            char buffer[8192];
            ssize_t got = 0;
            while ((got = recv(link, buffer, sizeof(buffer), 0)) > 0) {
                request.append(buffer, static_cast<size_t>(got));
                const size_t headEnd = request.find("\r\n\r\n");
                const size_t lengthAt = request.find("Content-Length:");
                if (headEnd != std::string::npos && lengthAt != std::string::npos && lengthAt < headEnd
                    && request.size() >= headEnd + 4 + std::stoul(request.substr(lengthAt + 15)))
                    break;
            }
            const size_t actionAt = request.find("action=\"");
            const size_t actionEnd = request.find('"', actionAt + 8);
            if (actionAt != std::string::npos && actionEnd != std::string::npos) {
                const std::string action = request.substr(actionAt + 8, actionEnd - actionAt - 8);
                std::lock_guard<std::mutex> guard(m_lock);
                m_actions.push_back(action.substr(action.rfind('/') + 1));
            }
            send(link, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
            close(link);
        }
    }

    std::string m_answer;
    int m_socket = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<std::string> m_actions;
};

struct DeepAnswerLogin : CExportsFixture
{
    void SetUp() override
    {
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
    }
};

} // namespace

TEST_F(DeepAnswerLogin, LogInFailsWithTheAnswerErrorAndTheHostGoesOn)
{
    CDeepSoapPeer peer(50000);
    ASSERT_NE(peer.Port(), 0);
    const int id = Tesra_Client_AddDeviceByIP("127.0.0.1", peer.Port(), "admin", "deep-pass", 1, "Deep", 0, 0, 2, 1);
    ASSERT_GT(id, 0);
    events.Clear();
    EXPECT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
    TestEvent state;
    ASSERT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id;
        },
        30s, &state));
    // The client's code of the answer error.
    EXPECT_EQ(state.v[2], -17);
    const std::vector<std::string> actions = peer.Actions();
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.front(), "GetSystemDateAndTime");
    // The host goes on: the library still answers, the device is not online.
    const Tesra_DeviceInfo record = DeviceRecord(id);
    EXPECT_EQ(record.LoginHandle, 0);
    EXPECT_NE(record.Status, 1);
}
