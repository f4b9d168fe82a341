// On Windows the system calls WinMain directly; the game library provides it.
// This file only gives the executable a source of its own.
