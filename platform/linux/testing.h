// Hooks of the stand-in platform layer for tests and headless runs. The game never
// calls these. They let a test see the message boxes the game would show instead of
// waiting for a person to dismiss them. Setting the environment variable
// GAME_MESSAGE_BOXES=stderr does the same for a whole run: each box is only its line
// on standard error ("adventure: <text>"), dismissed at once. A swap counter lets a test
// see whether a call presented a picture. A gate on waveOutOpen lets a test hold a
// device's opening and see what ran meanwhile.
#pragma once

#include "platform/platform.h"

// While on, MessageBoxA records each box and returns IDOK at once instead of showing it.
void platformCaptureMessageBoxes(bool capture);
// Forgets every recorded box.
void platformClearCapturedMessageBoxes();
// Number of boxes recorded since the last clear.
int platformCapturedMessageBoxCount();
// Text of recorded box i (0-based), or "" when there is none.
const char* platformCapturedMessageBoxText(int index);
// Caption of recorded box i, or "" when there is none.
const char* platformCapturedMessageBoxCaption(int index);
// Owner window handed to recorded box i, or null.
HWND platformCapturedMessageBoxOwner(int index);
// Number of SwapBuffers calls that reached a live window since the process started.
int platformSwapCount();
// Nanoseconds the latest paced SwapBuffers slept to keep the display's rate; 0 when
// it did not sleep or the window is not paced.
uint64_t platformLastPaceSleepNs();
// While on, every waveOutOpen waits, before it looks for a device, until the gate is
// turned off again; off lets the waiting ones go.
void platformHoldWaveOutOpens(bool hold);
// waveOutOpen calls begun since the process started, and the swap count
// (platformSwapCount) when the latest one began.
int platformWaveOutOpensBegun();
int platformSwapCountAtLatestWaveOutOpen();
