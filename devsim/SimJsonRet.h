// The "Ret" codes of a simulated device's JSON answers.
#pragma once

namespace simret {

constexpr int Ok = 100;
constexpr int Error = 101; // malformed request
constexpr int Unknown = 102; // unknown name
constexpr int RebootNeeded = 603;

// Password reset without log-in.
constexpr int FormatError = 103; // the request cannot be read
constexpr int NoUser = 205;
constexpr int AnswerLimit = 219; // too many wrong safety answers: locked for a while
constexpr int WrongAnswer = 220; // also: a new password without a right check first
constexpr int CodeLimit = 221; // too many wrong verification codes: locked for a while
constexpr int WrongCode = 222;

} // namespace simret
