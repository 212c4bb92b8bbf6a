// The password reset without log-in as the SDK sends it. The host writes the
// device's JSON texts with the secrets in clear; none of them crosses the
// wire so. A check ("CheckSafetyAnswer", "CheckVerifyCode") travels as a proof
// over the connection's nonce in place of the answers or the code, and the new
// password ("SetNewPassword") travels sealed with a key derived from that
// connection's nonce and the secret the last right check proved, which is kept
// here for a minute per device (CWireAuth). The change of a device's random
// account ("ChangeRandomUser") proves the random password the same way and
// seals the new password with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CRavokReset
{
public:
    // What one request proves or seals, for Answered().
    struct Step
    {
        bool check = false;
        bool account = false; // a random account change: no reset window
        std::string secret;
    };

    // Whether a JSON set without log-in of this name carries a reset secret.
    static bool Carries(const std::string &name);

    // The host's text as it goes on the wire; RAVOK_ERR_PARAM (nothing is sent)
    // when the text is not a JSON object. device names the target ("address:port").
    int Prepare(const std::string &device, const std::string &name, const std::string &text,
        const std::vector<uint8_t> &nonce, std::string &wireText, Step &step);
    // After the device answered: a right check keeps its secret for the
    // device; a new password uses it up.
    void Answered(const std::string &device, const Step &step, const std::string &answer);

    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    struct Proven
    {
        std::string secret;
        Clock::time_point until;
    };

    std::mutex m_lock;
    std::map<std::string, Proven> m_proven;
};
