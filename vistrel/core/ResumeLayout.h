// The restored live-view layout at start-up: the windows of devices that
// connected before the layout was read; and the layout file kept current
// while the program runs.
#pragma once

// Starts the resume entries of every device that is already logged in (each
// unless its window already plays) and takes them from the list. Such a
// device's connection passed before the entries existed, so they would stay
// queued, their windows empty, until it connects again; devices still
// connecting reopen theirs as they connect. Nothing when resuming is off.
void resumeConnectedDevices();

// Notes a change of the live layout (a window opened or closed, a grid
// resized). The layout file (preview.xml of the logged-in user) is written
// once a short while later, so a burst of changes costs one write; nothing
// is written unless the user resumes the last preview. The write runs on
// the GUI thread; this may be called from any thread.
void noteLiveLayoutChanged();
// Delay between the first noted change and the write.
constexpr int kLiveLayoutSaveDelayMs = 500;
// Writes the layout file at once, from the live pages as they stand (at the
// end of the program, before its pages close); the same conditions apply.
void saveLiveLayoutNow();
