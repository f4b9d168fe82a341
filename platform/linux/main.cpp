// The process entry point on systems without Windows: hands over to WinMain.
#include "platform/platform.h"

int main(int, char**) {
    char commandLine[] = "";
    return WinMain(nullptr, nullptr, commandLine, SW_SHOW);
}
