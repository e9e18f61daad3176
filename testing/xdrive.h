/* Hands and eyes on an X server, as a person at the desktop has them: find a top-level
 * window by its title, move and click the pointer, drag, press keys, type any text, read
 * the clipboard and read back the screen's pixels. Input goes through XTest, so the
 * program under test sees what a keyboard and a mouse would give it.
 *
 * Used by the journeys (testing/journey.h), by the `xdrive` command (testing/xdrive.c) and
 * by scripts/demo. One connection per caller, used on one thread. Every wait polls the
 * server until the thing itself is there, up to the caller's ceiling. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct XdDisplay XdDisplay;

typedef struct XdRect {
    int x, y, width, height;
} XdRect;

/* The display of that name (NULL: $DISPLAY), or NULL when it cannot be reached. */
XdDisplay* xd_open(const char* name);
void xd_close(XdDisplay* d);
/* The screen's size. */
XdRect xd_screen(XdDisplay* d);

/* The visible top-level window whose title (_NET_WM_NAME or WM_NAME) is exactly `title`,
 * or that matches it as a shell pattern when it holds a '*' ("*님과의 대화창"), the
 * topmost one when there are several: its client area on the screen. 0 when none. */
unsigned long xd_find(XdDisplay* d, const char* title, XdRect* rect);
/* Every such window, topmost first: up to `capacity` ids; returns how many show. */
int xd_find_all(XdDisplay* d, const char* title, unsigned long* ids, int capacity);
/* The window's client area on the screen now; 0 when it is no longer shown. */
int xd_rect(XdDisplay* d, unsigned long window, XdRect* rect);
/* Waits until such a window shows (its id, rect filled) or the seconds pass (0). */
unsigned long xd_wait(XdDisplay* d, const char* title, double seconds, XdRect* rect);
/* Waits until no such window shows (1) or the seconds pass (0). */
int xd_wait_gone(XdDisplay* d, const char* title, double seconds);
/* Waits until such a window shows and its area on the screen holds more than one colour:
 * the program has put its picture there. */
int xd_wait_painted(XdDisplay* d, const char* title, double seconds, XdRect* rect);
/* Waits until somebody owns the selection (1): "WM_S0" once a window manager runs,
 * "_NET_SYSTEM_TRAY_S0" once a system tray does. */
int xd_wait_owner(XdDisplay* d, const char* selection, double seconds);
/* The first number (a CARDINAL) of the root window's property of that name: what the
 * window manager tells every program, such as _NET_SHOWING_DESKTOP; -1 when it is not set. */
long xd_root_cardinal(XdDisplay* d, const char* property);
/* The window manager's word on a client window (an id found above), even while it is
 * not shown: the states it gave it (_NET_WM_STATE: "_NET_WM_STATE_ABOVE", ...), joined
 * by spaces (free()); and its ICCCM state: 1 normal, 3 iconic (minimised, with its
 * entry in a taskbar), 0 or -1 withdrawn (no window, no entry). */
char* xd_net_states(XdDisplay* d, unsigned long window);
int xd_wm_state(XdDisplay* d, unsigned long window);
/* The client window the window manager says is active (_NET_ACTIVE_WINDOW), 0 for none. */
unsigned long xd_active(XdDisplay* d);
/* What a taskbar does when its entry of the window is clicked: asks the window manager
 * to bring it back and activate it (_NET_ACTIVE_WINDOW from a pager). */
void xd_activate(XdDisplay* d, unsigned long window);
/* The titles of the visible top-level windows, topmost first, one a line (free()). */
char* xd_titles(XdDisplay* d);
/* Every viewable window on the screen, topmost first, one a line (free()): its id, where it
 * is, and for a window manager's frame the client inside it with its title and the states
 * the manager gave it (_NET_WM_STATE): what covers what, untitled windows included. */
char* xd_stacking(XdDisplay* d);

/* Asks for the window to take that size, as another program does (xdotool windowsize): the
 * window manager, if one runs, decides and resizes it. */
void xd_resize(XdDisplay* d, unsigned long window, int width, int height);
/* Asks for the window to go to that place, as another program does (xdotool windowmove):
 * the window manager, if one runs, decides and moves it. */
void xd_move_window(XdDisplay* d, unsigned long window, int x, int y);
/* Destroys the window from outside its program, as another program can (xdotool
 * windowclose): its program learns that its window is gone, and nothing else. */
void xd_destroy(XdDisplay* d, unsigned long window);

/* The pointer: moves there; presses or releases a button (1 left, 2 middle, 3 right). */
void xd_move(XdDisplay* d, int x, int y);
void xd_button(XdDisplay* d, unsigned button, int down);
/* `count` clicks in a row at the point (2: a double click). Returns once the window
 * manager has passed them on (what is typed next reaches the window after them). */
void xd_click(XdDisplay* d, int x, int y, unsigned button, int count);
/* A drag as a hand does it: presses at the first point, moves to the second a few pixels
 * at a time at a person's pace, releases there; returns as the clicks do. */
void xd_drag(XdDisplay* d, int x0, int y0, int x1, int y1, unsigned button);
/* Its parts, for a caller that looks at the screen between them: the press (returns once
 * the window manager has passed it on), the paced moves from one point to the other (the
 * pointer is at the first), and the release. */
void xd_press(XdDisplay* d, int x, int y, unsigned button);
void xd_glide(XdDisplay* d, int x0, int y0, int x1, int y1);
void xd_release(XdDisplay* d, unsigned button);

/* A key with modifiers, by X keysym names joined with '+': "Return", "ctrl+c",
 * "shift+Tab", "alt+F4". 0 when a name is unknown. */
int xd_key(XdDisplay* d, const char* combo);
/* Types UTF-8 text; a character the keyboard map lacks (Hangul, say) is bound to a spare
 * key for the moment it is typed, as an input method would hand it over. 0 on bad UTF-8. */
int xd_type(XdDisplay* d, const char* utf8);
/* Turns the server's key repeat on or off. Each key here is pressed and released at once,
 * but a server or a caller held up between the two (a loaded machine) lets the repeat
 * start and type the key again: a server driven by these calls alone wants it off. */
void xd_key_repeat(XdDisplay* d, int on);

/* The text the selection ("CLIPBOARD" or "PRIMARY") holds as UTF-8 (free()), or NULL
 * when nobody owns it or its owner does not answer within the seconds. */
char* xd_selection(XdDisplay* d, const char* selection, double seconds);

/* The screen's pixels inside the rectangle (clipped to the screen) as 0xAARRGGBB with
 * alpha 0xFF, row by row, into `pixels` (rect->width * rect->height of them). 0 when the
 * server gives none. */
int xd_grab(XdDisplay* d, const XdRect* rect, uint32_t* pixels);
/* The pixels as a PNG file. */
int xd_save_png(const char* path, const uint32_t* pixels, int width, int height);

#ifdef __cplusplus
}
#endif
