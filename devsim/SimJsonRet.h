// The "Ret" codes of a simulated device's JSON answers.
#pragma once

namespace simret {

constexpr int Ok = 100;
constexpr int Error = 101; // malformed request
constexpr int Unknown = 102; // unknown name
constexpr int RebootNeeded = 603;

// Password reset without log-in.
constexpr int ResetRefused = 206;

} // namespace simret
