// Whether an address answers an ICMP echo within timeoutMs. Blocks the caller;
// callers keep the wait short (100 to 1000 ms) and stay off the GUI thread.
// A null address, an address that is neither an IP literal nor a host name
// (an option-like text among them), no answer and a failure all give false.
#pragma once

#include <functional>

bool pingHost(const char *address, int timeoutMs);

// Tests answer pings with a probe of their own (every address of the
// loopback network answers a real ping); null puts the real ping back.
void setPingHostProbe(std::function<bool(const char *address, int timeoutMs)> probe);
