// The Win32, GDI and WGL names the game uses, declared for systems that have no
// Windows API. Only the types, constants and calls that the game itself needs are
// here; each behaves as the game relies on it, implemented over SDL2 (windows,
// events, ticks, GL contexts, message boxes) and FreeType with fontconfig (fonts).
// Handles point to the layer's own records; callers treat them as opaque.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifndef WINAPI
#define WINAPI
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef APIENTRY
#define APIENTRY
#endif

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef WORD ATOM;
typedef char* LPSTR;
typedef const char* LPCSTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct PlatformWindow;
struct PlatformDeviceContext;
struct PlatformGLContext;
struct PlatformFont;
struct PlatformInstance;

typedef PlatformWindow* HWND;
typedef PlatformDeviceContext* HDC;
typedef PlatformGLContext* HGLRC;
typedef PlatformFont* HFONT;
typedef void* HGDIOBJ;
typedef PlatformInstance* HINSTANCE;
typedef void* HICON;
typedef void* HCURSOR;
typedef void* HBRUSH;
typedef void* HMENU;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// Window messages.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCOMMAND 0x0112
#define SC_CLOSE 0xF060

// Window styles and show commands.
#define WS_POPUP 0x80000000u
#define SW_HIDE 0
#define SW_SHOW 5

// PeekMessageA options.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Virtual-key codes.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F9 0x78
#define VK_F10 0x79

// Pixel formats.
#define PFD_DOUBLEBUFFER 0x00000001u
#define PFD_DRAW_TO_WINDOW 0x00000004u
#define PFD_SUPPORT_OPENGL 0x00000020u
#define PFD_TYPE_RGBA 0
#define PFD_MAIN_PLANE 0

// Message boxes.
#define MB_OK 0x00000000u
#define IDOK 1

// Fonts.
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define FIXED_PITCH 1
#define FF_MODERN (3 << 4)

struct POINT {
    LONG x;
    LONG y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};

// Window classes, windows and the message queue (platform/linux/window.cpp).

// Registers a window class by name; returns a non-zero atom, or 0 on failure.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
// Creates a hidden window of a registered class; returns null on failure.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* creationData);
// Shows or hides a window; returns whether it was visible before.
BOOL ShowWindow(HWND window, int showCommand);
// Destroys a window: WM_DESTROY reaches its procedure, then it is gone.
BOOL DestroyWindow(HWND window);
// Hides (FALSE) or shows (TRUE) the mouse cursor; returns the new display count.
int ShowCursor(BOOL show);
// Takes the next message for the thread, if any; WM_QUIT only once nothing else is pending.
BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);
// Character translation; the game reads no character messages, so this posts none.
BOOL TranslateMessage(const MSG* message);
// Calls the procedure of the message's window class with the message.
LRESULT DispatchMessageA(const MSG* message);
// Calls a window's procedure at once and returns its result.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The default handling of messages a window procedure does not handle itself.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Asks the message loop to end: WM_QUIT is taken once no other message is pending.
void PostQuitMessage(int exitCode);
// The window that has the keyboard focus, or null.
HWND GetFocus(void);

// Threads, events and interlocked values (platform/linux/threads.cpp), over
// POSIX threads and the compiler's atomic operations.

struct PlatformHandle;
typedef PlatformHandle* HANDLE;
typedef void* LPVOID;
typedef size_t SIZE_T;
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID);

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// Starts a thread running start(parameter); null when it cannot be started. The
// attributes, stack size and flags are ignored (flags must be 0: the thread runs
// at once); threadId, when given, gets a number for the thread.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, DWORD* threadId);
// An unnamed event: a manual-reset one stays set until ResetEvent, an auto-reset one
// lets one wait through and clears itself. The attributes and name are ignored.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
// Sets or clears an event.
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Waits until an event is set or a thread has ended, at most milliseconds
// (INFINITE: for ever); WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED for no handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Releases a handle; a thread's handle can be closed while it runs.
BOOL CloseHandle(HANDLE handle);
// Atomic exchange and compare-exchange with full barriers; each returns the value
// that was there before.
LONG InterlockedExchange(volatile LONG* target, LONG value);
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand);

// Makes a folder the process's working folder; FALSE when it cannot be entered.
BOOL SetCurrentDirectoryA(LPCSTR folder);
// Copies the working folder's name into buffer (size bytes); returns its length, or
// the size it needs when the buffer is too small, or 0 on failure.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);

// Time (platform/linux/window.cpp).

// Milliseconds of a monotonic clock, as an unsigned 32-bit count that wraps.
DWORD GetTickCount(void);

// Device contexts, pixel formats and rendering contexts (platform/linux/wgl.cpp).

// The device context of a window; the same one every time.
HDC GetDC(HWND window);
// The best pixel format for a request, as a 1-based index; 0 when none fits.
int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request);
// Sets the pixel format of a device context, once.
BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* request);
// Creates an OpenGL rendering context for the device context's window.
HGLRC wglCreateContext(HDC deviceContext);
// Makes a rendering context current on this thread (null context: none current).
BOOL wglMakeCurrent(HDC deviceContext, HGLRC renderContext);
// Releases a rendering context.
BOOL wglDeleteContext(HGLRC renderContext);
// Shows the back buffer of the device context's window.
BOOL SwapBuffers(HDC deviceContext);

// Message boxes (platform/linux/message_box.cpp).

// Shows a modal box with one OK button and waits until it is dismissed; returns IDOK.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Fonts (platform/linux/font.cpp).

// Makes a logical font; the face is matched by name and weight.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outputPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName);
// Selects a font into a device context; returns the object selected before.
HGDIOBJ SelectObject(HDC deviceContext, HGDIOBJ object);
// Builds one glBitmap display list per character of the selected font, from listBase on.
BOOL wglUseFontBitmapsA(HDC deviceContext, DWORD first, DWORD count, DWORD listBase);

// Wave output (platform/linux/wave_out.cpp): the winmm calls the game plays sound
// through, over SDL2's audio. One device at a time; no callbacks (CALLBACK_NULL): the
// caller polls WHDR_DONE in each header it wrote.

struct PlatformWaveOut;
typedef PlatformWaveOut* HWAVEOUT;
typedef HWAVEOUT* LPHWAVEOUT;
typedef UINT MMRESULT;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t UINT_PTR;

#define WAVE_MAPPER ((UINT)-1)
#define WAVE_FORMAT_PCM 1
#define CALLBACK_NULL 0x00000000u

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_INVALPARAM 11
#define WAVERR_BADFORMAT 32
#define WAVERR_STILLPLAYING 33
#define WAVERR_UNPREPARED 34

// Header flags: done (handed back, or never written), prepared, and in the queue.
#define WHDR_DONE 0x00000001u
#define WHDR_PREPARED 0x00000002u
#define WHDR_INQUEUE 0x00000010u

// Kinds of time waveOutGetPosition can give.
#define TIME_MS 0x0001
#define TIME_SAMPLES 0x0002
#define TIME_BYTES 0x0004

// The format of the samples a device is opened for (PCM: tag, channels, rate,
// bytes a second, bytes a frame, bits a sample, no extra bytes).
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

// One buffer of samples handed to a device: data, length in bytes and flags.
struct WAVEHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};
typedef WAVEHDR* LPWAVEHDR;

// A position asked for in one of the TIME_ kinds, given back in that kind or another.
struct MMTIME {
    UINT wType;
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
        DWORD ticks;
    } u;
};
typedef MMTIME* LPMMTIME;

// Opens the default output (WAVE_MAPPER) for PCM of the given format; MMSYSERR_NODRIVER
// or MMSYSERR_BADDEVICEID when there is no device to open, WAVERR_BADFORMAT for a
// format other than 8/16-bit PCM, one or two channels.
MMRESULT waveOutOpen(LPHWAVEOUT device, UINT deviceId, const WAVEFORMATEX* format,
                     DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// Marks a header prepared so it may be written.
MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
// Undoes the preparation; WAVERR_STILLPLAYING while the header is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
// Queues a prepared header behind the ones queued before; WHDR_DONE is set in it once
// its samples have been played.
MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size);
// Stops playing and hands every queued header back (WHDR_DONE).
MMRESULT waveOutReset(HWAVEOUT device);
// Closes the device; WAVERR_STILLPLAYING while headers are queued.
MMRESULT waveOutClose(HWAVEOUT device);
// How far the device has played since it was opened, gaps with nothing queued
// included: in samples (frames) or bytes; any other kind is answered in bytes.
MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT size);

// Entry point of the program, called by the layer's main().
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand);
