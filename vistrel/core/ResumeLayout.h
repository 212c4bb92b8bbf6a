// The restored live-view layout at start-up: the windows of devices that
// connected before the layout was read.
#pragma once

// Starts the resume entries of every device that is already logged in (each
// unless its window already plays) and takes them from the list. Such a
// device's connection passed before the entries existed, so they would stay
// queued, their windows empty, until it connects again; devices still
// connecting reopen theirs as they connect. Nothing when resuming is off.
void resumeConnectedDevices();
