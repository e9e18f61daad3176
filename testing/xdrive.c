/* Hands and eyes on an X server for the demo and the tests of the program on the desktop:
 * finds a top-level window by its title, types, presses keys and clicks through XTest as
 * a user would, and saves the screen as PNG. Built by scripts/demo and by the build (the
 * tests' `xdrive`); one command per run:
 *   xdrive wait TITLE SECONDS     prints "x y width height" once the window shows
 *   xdrive gone TITLE SECONDS     succeeds once no window of that title shows
 *   xdrive type TEXT              types ASCII text
 *   xdrive key NAME               presses and releases a key (X keysym name: Tab, Return)
 *   xdrive click X Y [BUTTON]     clicks at the screen point
 *   xdrive shot FILE              saves the whole screen */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static Display* display;

static void Pause(long ms)
{
    struct timespec t = { ms / 1000, (ms % 1000) * 1000000L };
    nanosleep(&t, NULL);
}

/* The title of a window: _NET_WM_NAME (UTF-8) or WM_NAME. */
static int HasTitle(Window window, const char* title)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    int match = 0;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data)
            == Success
        && data) {
        match = strcmp((const char*)data, title) == 0;
        XFree(data);
        if (match)
            return 1;
    }
    char* plain = NULL;
    if (XFetchName(display, window, &plain) && plain) {
        match = strcmp(plain, title) == 0;
        XFree(plain);
    }
    return match;
}

/* A viewable window of that title under the root, searched two levels deep. */
static Window Find(const char* title)
{
    Window root = DefaultRootWindow(display), parent, *children = NULL;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = count; i-- > 0 && !found;) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable)
            continue;
        if (HasTitle(children[i], title)) {
            found = children[i];
            break;
        }
        Window r, p, *inner = NULL;
        unsigned int n = 0;
        if (XQueryTree(display, children[i], &r, &p, &inner, &n)) {
            for (unsigned int j = 0; j < n && !found; ++j)
                if (HasTitle(inner[j], title))
                    found = inner[j];
            if (inner)
                XFree(inner);
        }
    }
    if (children)
        XFree(children);
    return found;
}

static int Wait(const char* title, double seconds, int gone)
{
    for (long waited = 0; waited <= (long)(seconds * 1000); waited += 100) {
        Window window = Find(title);
        if (gone && !window)
            return 0;
        if (!gone && window) {
            XWindowAttributes a;
            Window child;
            int x = 0, y = 0;
            XGetWindowAttributes(display, window, &a);
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
            printf("%d %d %d %d\n", x, y, a.width, a.height);
            return 0;
        }
        Pause(100);
    }
    fprintf(stderr, "xdrive: %s window \"%s\"\n", gone ? "still a" : "no", title);
    return 1;
}

static void Key(KeySym keysym)
{
    KeyCode code = XKeysymToKeycode(display, keysym);
    int shift = 0;
    if (code && XkbKeycodeToKeysym(display, code, 0, 0) != keysym && XkbKeycodeToKeysym(display, code, 0, 1) == keysym)
        shift = 1;
    KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
    XFlush(display);
    Pause(40);
}

static int Shot(const char* path)
{
    Window root = DefaultRootWindow(display);
    XWindowAttributes a;
    XGetWindowAttributes(display, root, &a);
    XImage* image = XGetImage(display, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image)
        return 1;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            *(unsigned int*)(data + y * stride + x * 4) = (unsigned int)XGetPixel(image, x, y) & 0xFFFFFF;
    cairo_surface_mark_dirty(surface);
    int status = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS ? 0 : 1;
    cairo_surface_destroy(surface);
    XDestroyImage(image);
    return status;
}

int main(int argc, char** argv)
{
    if (argc < 2 || !(display = XOpenDisplay(NULL))) {
        fprintf(stderr, "xdrive: no X server, or no command\n");
        return 2;
    }
    const char* command = argv[1];
    int status = 2;
    if (!strcmp(command, "wait") && argc == 4) {
        status = Wait(argv[2], atof(argv[3]), 0);
    } else if (!strcmp(command, "gone") && argc == 4) {
        status = Wait(argv[2], atof(argv[3]), 1);
    } else if (!strcmp(command, "type") && argc == 3) {
        for (const char* c = argv[2]; *c; ++c) {
            char name[2] = { *c, 0 };
            Key(XStringToKeysym(name));
        }
        status = 0;
    } else if (!strcmp(command, "key") && argc == 3) {
        KeySym keysym = XStringToKeysym(argv[2]);
        if (keysym != NoSymbol) {
            Key(keysym);
            status = 0;
        }
    } else if (!strcmp(command, "click") && argc >= 4) {
        unsigned int button = argc > 4 ? (unsigned int)atoi(argv[4]) : 1;
        XTestFakeMotionEvent(display, -1, atoi(argv[2]), atoi(argv[3]), CurrentTime);
        XFlush(display);
        Pause(60);
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XFlush(display);
        Pause(60);
        status = 0;
    } else if (!strcmp(command, "shot") && argc == 3) {
        status = Shot(argv[2]);
    }
    XCloseDisplay(display);
    return status;
}
