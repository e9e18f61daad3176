/* The X side of testing/xdrive.h: XTest for the hands, XGetImage for the eyes. */
#include "testing/xdrive.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <fnmatch.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

/* Keys with no symbols, which typing binds to characters the keyboard map lacks. A
 * binding stays: the program may look the map up again only when it reads the key's
 * event, so rebinding that key soon after could change what it reads. Least recently
 * used keys are rebound first. */
enum { kMaxSpareKeys = 64 };
struct SpareKey {
    KeyCode code;
    KeySym bound;
    unsigned long used;
};

struct XdDisplay {
    Display* display;
    struct SpareKey spare[kMaxSpareKeys];
    int spareCount;
    unsigned long typed;
    Window probe; /* asks the window manager for frame extents */
};

/* The steps of a poll: a wait looks again this often until its ceiling. */
enum { kPollMs = 50, kWindowManagerSeconds = 60 };
/* A hand drags at about 250 pixels a second: a step of a few pixels at a time. A program
 * reading the pointer's moves takes only the last of those that piled up, so moves sent all
 * at once reach it as a jump to the end, and a drag that begins on the first moves over
 * what was pressed never begins. */
enum { kDragStepPixels = 4, kDragStepMs = 16 };

static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Windows come and go between a question and the next: an error about one that went is
 * no news (and Xlib's default handler would end the process). */
static int IgnoreErrors(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

static void Pause(long ms)
{
    struct timespec t = { ms / 1000, (ms % 1000) * 1000000L };
    nanosleep(&t, NULL);
}

static void WindowManagerCaughtUp(XdDisplay* d);

XdDisplay* xd_open(const char* name)
{
    Display* display = XOpenDisplay(name);
    if (!display)
        return NULL;
    XSetErrorHandler(IgnoreErrors);
    XdDisplay* d = calloc(1, sizeof *d);
    d->display = display;
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(display, (KeyCode)minCode, maxCode - minCode + 1, &perCode);
    for (int code = maxCode; map && code >= minCode && d->spareCount < kMaxSpareKeys; --code) {
        int empty = 1;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - minCode) * perCode + i] == NoSymbol;
        if (empty)
            d->spare[d->spareCount++].code = (KeyCode)code;
    }
    if (map)
        XFree(map);
    return d;
}

void xd_close(XdDisplay* d)
{
    if (!d)
        return;
    XCloseDisplay(d->display);
    free(d);
}

XdRect xd_screen(XdDisplay* d)
{
    XdRect rect = { 0, 0, DisplayWidth(d->display, DefaultScreen(d->display)),
        DisplayHeight(d->display, DefaultScreen(d->display)) };
    return rect;
}

/* The window's title: _NET_WM_NAME (UTF-8) or WM_NAME (free()), or NULL. */
static char* TitleOf(Display* display, Window window)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data)
            == Success
        && data) {
        char* title = strdup((const char*)data);
        XFree(data);
        return title;
    }
    char* plain = NULL;
    if (XFetchName(display, window, &plain) && plain) {
        char* title = strdup(plain);
        XFree(plain);
        return title;
    }
    return NULL;
}

/* Calls `visit` on each viewable window that carries a title, topmost first: top-level
 * windows and, under a window manager, the clients inside its frames. Stops when the visit
 * returns non-zero and returns that window. */
typedef int (*Visitor)(Display* display, Window window, const char* title, void* context);
static Window Visit(Display* display, Window parent, int depth, Visitor visit, void* context)
{
    Window root, up, *children = NULL;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = count; i-- > 0 && !found;) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable)
            continue;
        char* title = TitleOf(display, children[i]);
        if (title && visit(display, children[i], title, context))
            found = children[i];
        free(title);
        if (!found && depth < 3)
            found = Visit(display, children[i], depth + 1, visit, context);
    }
    if (children)
        XFree(children);
    return found;
}

static int IsTitled(Display* display, Window window, const char* title, void* wanted)
{
    (void)display;
    (void)window;
    const char* pattern = wanted;
    return strchr(pattern, '*') ? fnmatch(pattern, title, 0) == 0 : strcmp(title, pattern) == 0;
}

struct Matches {
    const char* title;
    unsigned long* ids;
    int capacity;
    int count;
};

static int CollectTitled(Display* display, Window window, const char* title, void* context)
{
    struct Matches* matches = context;
    if (IsTitled(display, window, title, (void*)matches->title)) {
        if (matches->count < matches->capacity)
            matches->ids[matches->count] = window;
        ++matches->count;
    }
    return 0;
}

int xd_find_all(XdDisplay* d, const char* title, unsigned long* ids, int capacity)
{
    struct Matches matches = { title, ids, capacity, 0 };
    Visit(d->display, DefaultRootWindow(d->display), 1, CollectTitled, &matches);
    return matches.count;
}

static void RectOf(Display* display, Window window, XdRect* rect)
{
    XWindowAttributes a;
    Window child;
    int x = 0, y = 0;
    XGetWindowAttributes(display, window, &a);
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    rect->x = x;
    rect->y = y;
    rect->width = a.width;
    rect->height = a.height;
}

int xd_rect(XdDisplay* d, unsigned long window, XdRect* rect)
{
    XWindowAttributes a;
    int shown = 0;
    if (XGetWindowAttributes(d->display, window, &a) && a.map_state == IsViewable) {
        RectOf(d->display, window, rect);
        shown = 1;
    }
    return shown;
}

unsigned long xd_find(XdDisplay* d, const char* title, XdRect* rect)
{
    Window window = Visit(d->display, DefaultRootWindow(d->display), 1, IsTitled, (void*)title);
    if (window && rect)
        RectOf(d->display, window, rect);
    return window;
}

unsigned long xd_wait(XdDisplay* d, const char* title, double seconds, XdRect* rect)
{
    for (double end = Now() + seconds;; Pause(kPollMs)) {
        unsigned long window = xd_find(d, title, rect);
        if (window)
            return window;
        if (Now() > end)
            return 0;
    }
}

int xd_wait_gone(XdDisplay* d, const char* title, double seconds)
{
    for (double end = Now() + seconds;; Pause(kPollMs)) {
        if (!xd_find(d, title, NULL))
            return 1;
        if (Now() > end)
            return 0;
    }
}

int xd_wait_painted(XdDisplay* d, const char* title, double seconds, XdRect* rect)
{
    XdRect found;
    for (double end = Now() + seconds;; Pause(kPollMs)) {
        if (xd_find(d, title, &found) && found.width > 0 && found.height > 0) {
            uint32_t* pixels = malloc(sizeof(uint32_t) * (size_t)found.width * (size_t)found.height);
            int painted = 0;
            if (pixels && xd_grab(d, &found, pixels))
                for (size_t i = 1, n = (size_t)found.width * (size_t)found.height; i < n && !painted; ++i)
                    painted = pixels[i] != pixels[0];
            free(pixels);
            if (painted) {
                if (rect)
                    *rect = found;
                return 1;
            }
        }
        if (Now() > end)
            return 0;
    }
}

int xd_wait_owner(XdDisplay* d, const char* selection, double seconds)
{
    Atom atom = XInternAtom(d->display, selection, False);
    for (double end = Now() + seconds;; Pause(kPollMs)) {
        if (XGetSelectionOwner(d->display, atom) != None)
            return 1;
        if (Now() > end)
            return 0;
    }
}

long xd_root_cardinal(XdDisplay* d, const char* property)
{
    Display* display = d->display;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = NULL;
    long value = -1;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, property, False), 0, 1, False,
            XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && type == XA_CARDINAL && format == 32 && count == 1)
        value = *(long*)data;
    if (data)
        XFree(data);
    return value;
}

char* xd_net_states(XdDisplay* d, unsigned long window)
{
    Display* display = d->display;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = NULL;
    char* text = calloc(1, 1);
    size_t length = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 32, False, XA_ATOM, &type,
            &format, &count, &after, &data)
            == Success
        && data && format == 32)
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(display, ((Atom*)data)[i]);
            if (!name)
                continue;
            size_t add = strlen(name);
            text = realloc(text, length + add + 2);
            if (length)
                text[length++] = ' ';
            memcpy(text + length, name, add + 1);
            length += add;
            XFree(name);
        }
    if (data)
        XFree(data);
    return text;
}

int xd_wm_state(XdDisplay* d, unsigned long window)
{
    Display* display = d->display;
    Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = NULL;
    int state = -1;
    if (XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count >= 1)
        state = (int)*(long*)data;
    if (data)
        XFree(data);
    return state;
}

unsigned long xd_active(XdDisplay* d)
{
    Display* display = d->display;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = NULL;
    unsigned long active = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1,
            False, XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        active = (unsigned long)*(long*)data;
    if (data)
        XFree(data);
    return active;
}

void xd_activate(XdDisplay* d, unsigned long window)
{
    Display* display = d->display;
    XEvent request;
    memset(&request, 0, sizeof request);
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 2; /* from a pager or taskbar: the person's own wish */
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync(display, False);
    WindowManagerCaughtUp(d);
}

struct TitleList {
    char* text;
    size_t length;
};

static int AddTitle(Display* display, Window window, const char* title, void* context)
{
    (void)display;
    (void)window;
    struct TitleList* list = context;
    size_t add = strlen(title) + 1;
    list->text = realloc(list->text, list->length + add + 1);
    memcpy(list->text + list->length, title, add - 1);
    list->text[list->length + add - 1] = '\n';
    list->length += add;
    list->text[list->length] = 0;
    return 0;
}

char* xd_titles(XdDisplay* d)
{
    struct TitleList list = { calloc(1, 1), 0 };
    Visit(d->display, DefaultRootWindow(d->display), 1, AddTitle, &list);
    return list.text;
}

static void Append(struct TitleList* list, const char* text)
{
    size_t add = strlen(text);
    list->text = realloc(list->text, list->length + add + 1);
    memcpy(list->text + list->length, text, add + 1);
    list->length += add;
}

/* The client window inside a frame: the first one down the tree that carries WM_STATE. */
static Window ClientOf(Display* display, Window window, int depth)
{
    Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(
            display, window, wmState, 0, 2, False, AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && type != None) {
        if (data)
            XFree(data);
        return window;
    }
    if (data)
        XFree(data);
    Window root, up, *children = NULL, found = 0;
    unsigned int n = 0;
    if (depth < 3 && XQueryTree(display, window, &root, &up, &children, &n))
        for (unsigned int i = n; i-- > 0 && !found;)
            found = ClientOf(display, children[i], depth + 1);
    if (children)
        XFree(children);
    return found;
}

char* xd_stacking(XdDisplay* d)
{
    Display* display = d->display;
    struct TitleList list = { calloc(1, 1), 0 };
    Window root, up, *children = NULL;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &up, &children, &count))
        return list.text;
    Atom netState = XInternAtom(display, "_NET_WM_STATE", False);
    for (unsigned int i = count; i-- > 0;) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable)
            continue;
        char line[1024];
        int used = snprintf(line, sizeof line, "0x%lx %dx%d%+d%+d", children[i], a.width, a.height, a.x, a.y);
        Window client = ClientOf(display, children[i], 0);
        if (client) {
            char* title = TitleOf(display, client);
            used += snprintf(
                line + used, sizeof line - (size_t)used, " client 0x%lx \"%s\"", client, title ? title : "");
            free(title);
            Atom type;
            int format;
            unsigned long n = 0, after;
            unsigned char* data = NULL;
            if (XGetWindowProperty(display, client, netState, 0, 32, False, XA_ATOM, &type, &format, &n, &after, &data)
                    == Success
                && data) {
                for (unsigned long k = 0; k < n && used < (int)sizeof line - 64; ++k) {
                    char* name = XGetAtomName(display, ((Atom*)data)[k]);
                    used += snprintf(line + used, sizeof line - (size_t)used, " %s", name ? name : "?");
                    if (name)
                        XFree(name);
                }
                XFree(data);
            }
        }
        Append(&list, line);
        Append(&list, "\n");
    }
    if (children)
        XFree(children);
    return list.text;
}

void xd_resize(XdDisplay* d, unsigned long window, int width, int height)
{
    XResizeWindow(d->display, window, (unsigned)width, (unsigned)height);
    XSync(d->display, False);
}

void xd_move_window(XdDisplay* d, unsigned long window, int x, int y)
{
    XMoveWindow(d->display, window, x, y);
    XSync(d->display, False);
}

void xd_destroy(XdDisplay* d, unsigned long window)
{
    XDestroyWindow(d->display, window);
    XSync(d->display, False);
}

void xd_move(XdDisplay* d, int x, int y)
{
    XTestFakeMotionEvent(d->display, -1, x, y, CurrentTime);
    XSync(d->display, False);
}

void xd_button(XdDisplay* d, unsigned button, int down)
{
    XTestFakeButtonEvent(d->display, button, down ? True : False, CurrentTime);
    XSync(d->display, False);
}

/* A window manager that acts on clicks (focus, raise) holds the pointer frozen from a press
 * until it has looked at it, and only then passes the click on to the window; keys typed
 * meanwhile are not held and overtake the click. Waits until the manager, if one runs, has
 * handled all it was sent so far: it answers a request for a window's frame extents in turn. */
static void WindowManagerCaughtUp(XdDisplay* d)
{
    Display* display = d->display;
    if (XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) == None)
        return;
    if (!d->probe) {
        d->probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(display, d->probe, PropertyChangeMask);
    }
    Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XDeleteProperty(display, d->probe, extents);
    XEvent request;
    memset(&request, 0, sizeof request);
    request.xclient.type = ClientMessage;
    request.xclient.window = d->probe;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    /* A manager still starting up lets a request pass unanswered: it is asked again. */
    double asked = 0;
    for (double end = Now() + kWindowManagerSeconds; Now() <= end;) {
        if (Now() - asked > 0.5) {
            XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                &request);
            XFlush(display);
            asked = Now();
        }
        XEvent event;
        XPending(display); /* reads what the server sent */
        if (!XCheckTypedWindowEvent(display, d->probe, PropertyNotify, &event))
            Pause(5);
        else if (event.xproperty.atom == extents && event.xproperty.state == PropertyNewValue)
            return;
    }
}

void xd_click(XdDisplay* d, int x, int y, unsigned button, int count)
{
    xd_move(d, x, y);
    /* The presses go to the server together: a hand's double click comes within the
     * double-click time, however long this process waits between two round trips. */
    for (int i = 0; i < count; ++i) {
        XTestFakeButtonEvent(d->display, button, True, CurrentTime);
        XTestFakeButtonEvent(d->display, button, False, CurrentTime);
    }
    XSync(d->display, False);
    WindowManagerCaughtUp(d);
}

void xd_press(XdDisplay* d, int x, int y, unsigned button)
{
    xd_move(d, x, y);
    xd_button(d, button, 1);
    WindowManagerCaughtUp(d);
}

void xd_glide(XdDisplay* d, int x0, int y0, int x1, int y1)
{
    const int dx = abs(x1 - x0), dy = abs(y1 - y0);
    int steps = (dx > dy ? dx : dy) / kDragStepPixels;
    if (steps < 1)
        steps = 1;
    for (int step = 1; step <= steps; ++step) {
        Pause(kDragStepMs);
        xd_move(d, x0 + (x1 - x0) * step / steps, y0 + (y1 - y0) * step / steps);
    }
}

void xd_release(XdDisplay* d, unsigned button)
{
    xd_button(d, button, 0);
    WindowManagerCaughtUp(d);
}

void xd_drag(XdDisplay* d, int x0, int y0, int x1, int y1, unsigned button)
{
    xd_press(d, x0, y0, button);
    xd_glide(d, x0, y0, x1, y1);
    xd_release(d, button);
}

static void KeyEvent(XdDisplay* d, KeyCode code, int down)
{
    XTestFakeKeyEvent(d->display, code, down ? True : False, CurrentTime);
    XSync(d->display, False);
}

/* The spare key bound to the symbol, else a free one, else the one least recently used. */
static struct SpareKey* SpareKeyFor(XdDisplay* d, KeySym keysym)
{
    struct SpareKey* oldest = NULL;
    for (int i = 0; i < d->spareCount; ++i)
        if (d->spare[i].bound == keysym)
            return &d->spare[i];
    for (int i = 0; i < d->spareCount; ++i) {
        if (d->spare[i].bound == NoSymbol)
            return &d->spare[i];
        if (!oldest || d->spare[i].used < oldest->used)
            oldest = &d->spare[i];
    }
    return oldest;
}

/* Presses and releases the key that gives the symbol, with Shift where the symbol is the
 * key's second level, binding a spare key to it when no key gives it. */
static int TapSymbol(XdDisplay* d, KeySym keysym)
{
    KeyCode code = XKeysymToKeycode(d->display, keysym);
    int shift = 0;
    if (code && XkbKeycodeToKeysym(d->display, code, 0, 0) != keysym) {
        if (XkbKeycodeToKeysym(d->display, code, 0, 1) == keysym)
            shift = 1;
        else
            code = 0;
    }
    if (!code) {
        struct SpareKey* key = SpareKeyFor(d, keysym);
        if (!key)
            return 0;
        if (key->bound != keysym) {
            KeySym both[2] = { keysym, keysym };
            XChangeKeyboardMapping(d->display, key->code, 2, both, 1);
            XSync(d->display, False);
            key->bound = keysym;
        }
        key->used = ++d->typed;
        code = key->code;
    }
    KeyCode shiftCode = XKeysymToKeycode(d->display, XK_Shift_L);
    if (shift)
        KeyEvent(d, shiftCode, 1);
    KeyEvent(d, code, 1);
    KeyEvent(d, code, 0);
    if (shift)
        KeyEvent(d, shiftCode, 0);
    return 1;
}

static KeySym Modifier(const char* name, size_t length)
{
    static const struct {
        const char* name;
        KeySym keysym;
    } modifiers[] = { { "ctrl", XK_Control_L }, { "shift", XK_Shift_L }, { "alt", XK_Alt_L }, { "super", XK_Super_L } };
    for (size_t i = 0; i < sizeof modifiers / sizeof modifiers[0]; ++i)
        if (strlen(modifiers[i].name) == length && !strncmp(modifiers[i].name, name, length))
            return modifiers[i].keysym;
    return NoSymbol;
}

void xd_key_repeat(XdDisplay* d, int on)
{
    XKeyboardControl control;
    control.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
    XChangeKeyboardControl(d->display, KBAutoRepeatMode, &control);
    XSync(d->display, False);
}

int xd_key(XdDisplay* d, const char* combo)
{
    KeyCode held[4];
    int heldCount = 0;
    const char* part = combo;
    for (const char* plus; (plus = strchr(part, '+')) != NULL && plus[1]; part = plus + 1) {
        KeySym modifier = Modifier(part, (size_t)(plus - part));
        if (modifier == NoSymbol || heldCount == 4)
            return 0;
        held[heldCount++] = XKeysymToKeycode(d->display, modifier);
    }
    KeySym keysym = XStringToKeysym(part);
    if (keysym == NoSymbol)
        return 0;
    for (int i = 0; i < heldCount; ++i)
        KeyEvent(d, held[i], 1);
    int done = TapSymbol(d, keysym);
    for (int i = heldCount; i-- > 0;)
        KeyEvent(d, held[i], 0);
    return done;
}

/* The next code point of UTF-8 text, or -1 on a bad sequence. */
static long NextCodePoint(const unsigned char** text)
{
    const unsigned char* s = *text;
    long point;
    int more;
    if (s[0] < 0x80) {
        point = s[0];
        more = 0;
    } else if ((s[0] & 0xE0) == 0xC0) {
        point = s[0] & 0x1F;
        more = 1;
    } else if ((s[0] & 0xF0) == 0xE0) {
        point = s[0] & 0x0F;
        more = 2;
    } else if ((s[0] & 0xF8) == 0xF0) {
        point = s[0] & 0x07;
        more = 3;
    } else {
        return -1;
    }
    for (int i = 1; i <= more; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return -1;
        point = (point << 6) | (s[i] & 0x3F);
    }
    *text = s + more + 1;
    return point;
}

int xd_type(XdDisplay* d, const char* utf8)
{
    for (const unsigned char* s = (const unsigned char*)utf8; *s;) {
        long point = NextCodePoint(&s);
        if (point < 0)
            return 0;
        KeySym keysym;
        if (point == '\n')
            keysym = XK_Return;
        else if (point == '\t')
            keysym = XK_Tab;
        else if ((point >= 0x20 && point <= 0x7E) || (point >= 0xA0 && point <= 0xFF))
            keysym = (KeySym)point;
        else
            keysym = (KeySym)(0x01000000L | point);
        if (!TapSymbol(d, keysym))
            return 0;
    }
    return 1;
}

char* xd_selection(XdDisplay* d, const char* selection, double seconds)
{
    Display* display = d->display;
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom property = XInternAtom(display, "XDRIVE_SELECTION", False);
    XConvertSelection(display, XInternAtom(display, selection, False), utf8, property, window, CurrentTime);
    XFlush(display);
    char* text = NULL;
    for (double end = Now() + seconds; Now() <= end;) {
        XEvent event;
        if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = NULL;
            if (event.xselection.property != None
                && XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                       &count, &after, &data)
                    == Success
                && data) {
                text = strndup((const char*)data, count);
                XFree(data);
            }
            break;
        }
        int fd = ConnectionNumber(display);
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        struct timeval step = { 0, kPollMs * 1000 };
        select(fd + 1, &read, NULL, NULL, &step);
    }
    XDestroyWindow(display, window);
    XSync(display, False);
    return text;
}

int xd_grab(XdDisplay* d, const XdRect* rect, uint32_t* pixels)
{
    XdRect screen = xd_screen(d);
    int left = rect->x < 0 ? 0 : rect->x, top = rect->y < 0 ? 0 : rect->y;
    int right = rect->x + rect->width > screen.width ? screen.width : rect->x + rect->width;
    int bottom = rect->y + rect->height > screen.height ? screen.height : rect->y + rect->height;
    memset(pixels, 0, sizeof(uint32_t) * (size_t)rect->width * (size_t)rect->height);
    if (right <= left || bottom <= top)
        return 0;
    XImage* image = XGetImage(d->display, DefaultRootWindow(d->display), left, top, (unsigned)(right - left),
        (unsigned)(bottom - top), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            pixels[(size_t)(y - rect->y) * (size_t)rect->width + (size_t)(x - rect->x)]
                = 0xFF000000u | ((uint32_t)XGetPixel(image, x - left, y - top) & 0xFFFFFFu);
    XDestroyImage(image);
    return 1;
}

int xd_save_png(const char* path, const uint32_t* pixels, int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        memcpy(data + (size_t)y * (size_t)stride, pixels + (size_t)y * (size_t)width, (size_t)width * 4);
    cairo_surface_mark_dirty(surface);
    int saved = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return saved;
}
