// The depth reader: one worker thread that reads the world's depth pictures ahead of
// need, so no frame reads 3 MB when it first shows a view. It reads the views of the
// room in play first (the view shown first of all), then the views of the rooms
// nearest it in the room list (the next, the one before, the one after next, ...),
// up to kDepthReadAhead pictures in all beyond the room in play. When the room in
// play changes, the frame gives back the pictures of the rooms left that lie beyond
// that bound (they are read again if wanted again), so a world's pictures never cost
// more memory than the room in play's and the read-ahead's, whatever was visited. A frame that needs a picture the worker is still reading waits for it; one
// the worker has not reached the frame reads itself, as without a worker. Threads
// and events are the platform's (CreateThread, events, interlocked values), so the
// Windows build runs the same code. Depends on the room record and DepthPicture.
// Limits: one reader in the process; rooms must not be loaded again while it runs
// (the game loads them once, before it starts).
#pragma once

#include <stdint.h>

struct Room;
struct DepthPicture;

// Pictures read ahead of the room in play, at most (3 MB each).
const int kDepthReadAhead = 24;

// Starts the worker over rooms[0 .. count), reading at most readAhead pictures of
// rooms not in play: false when no thread could be started, and every picture is
// then read the first time its view is drawn.
bool startDepthReader(Room* rooms, int32_t count, int32_t readAhead = kDepthReadAhead);
// Tells the worker which room and view are in play; it wakes only when they change.
// On a change of room, first gives back the pictures beyond the read-ahead bound
// (on the calling thread, the frame's: the only one that uses the pictures).
void followDepthReader(int32_t room, int32_t view);
// Stops the worker once it has read the picture in hand and waits for it to end.
void stopDepthReader();
// Returns once the worker is not reading picture (at once when it never was).
void waitForDepthReader(DepthPicture& picture);
// Pictures the worker has read since it started.
int32_t depthReaderReadCount();
// Returns once the worker has read everything it is to read for the room and view
// last followed and waits for more (at once without a worker).
void waitForDepthReaderIdle();
