// Start-up milestones, for finding where the time to the login dialog goes.
//
// When the environment variable TESRA_STARTUP_TIMELINE names a file, every
// startupMark appends one line "<name>\t<boot-clock ns>\t<ms since the
// process started>" to it (the boot clock is CLOCK_BOOTTIME, the clock the
// kernel counts a process's start time in, so a launcher can put its own
// stamp beside ours). Without the variable a mark costs one flag test.
#pragma once

// Names are literals: kebab-case words such as "login-painted".
void startupMark(const char *name);
// Whether marks are written (the variable is set and the file opened).
bool startupTimelineEnabled();
