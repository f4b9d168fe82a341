// The message overlay. (Arrives with the message overlay.)
#include "text/message_overlay.h"

void MessageOverlay::show(const char*, bool) {}
void MessageOverlay::dismiss() {}
bool MessageOverlay::draw(float, bool) { return false; }
