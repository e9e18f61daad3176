/* The X driver as a command, for scripts (scripts/demo) and for tests that time the
 * program from outside; one command per run (testing/xdrive.h does the work):
 *   xdrive wait TITLE SECONDS      prints "x y width height" once the window shows
 *   xdrive painted TITLE SECONDS   the same once the window shows more than one colour
 *   xdrive gone TITLE SECONDS      succeeds once no window of that title shows
 *   xdrive titles                  prints the titles of the windows shown, topmost first
 *   xdrive owner SELECTION SECONDS succeeds once the selection has an owner (WM_S0: a window manager)
 *   xdrive repeat on|off           turns the server's key repeat on or off
 *   xdrive type TEXT               types UTF-8 text
 *   xdrive key COMBO               presses and releases a key: Return, ctrl+c, shift+Tab
 *   xdrive click X Y [BUTTON [COUNT]]  clicks at the screen point (COUNT 2: a double click)
 *   xdrive drag X0 Y0 X1 Y1 [BUTTON]   drags from one screen point to the other
 *   xdrive clipboard [SECONDS]     prints the text the clipboard holds
 *   xdrive destroy TITLE           destroys the window from outside its program
 *   xdrive shot FILE [TITLE]       saves the screen, or only that window, as PNG */
#include "testing/xdrive.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int PrintRect(int found, const XdRect* rect, const char* title)
{
    if (!found) {
        fprintf(stderr, "xdrive: no window \"%s\"\n", title);
        return 1;
    }
    printf("%d %d %d %d\n", rect->x, rect->y, rect->width, rect->height);
    return 0;
}

static int Shot(XdDisplay* d, const char* path, const char* title)
{
    XdRect rect = xd_screen(d);
    if (title && !xd_find(d, title, &rect)) {
        fprintf(stderr, "xdrive: no window \"%s\"\n", title);
        return 1;
    }
    uint32_t* pixels = malloc(sizeof(uint32_t) * (size_t)rect.width * (size_t)rect.height);
    int status = pixels && xd_grab(d, &rect, pixels) && xd_save_png(path, pixels, rect.width, rect.height) ? 0 : 1;
    free(pixels);
    return status;
}

int main(int argc, char** argv)
{
    XdDisplay* d = argc >= 2 ? xd_open(NULL) : NULL;
    if (!d) {
        fprintf(stderr, "xdrive: no X server, or no command\n");
        return 2;
    }
    const char* command = argv[1];
    XdRect rect;
    int status = 2;
    if (!strcmp(command, "wait") && argc == 4) {
        status = PrintRect(xd_wait(d, argv[2], atof(argv[3]), &rect), &rect, argv[2]);
    } else if (!strcmp(command, "painted") && argc == 4) {
        status = PrintRect(xd_wait_painted(d, argv[2], atof(argv[3]), &rect), &rect, argv[2]);
    } else if (!strcmp(command, "gone") && argc == 4) {
        status = xd_wait_gone(d, argv[2], atof(argv[3])) ? 0 : 1;
        if (status)
            fprintf(stderr, "xdrive: still a window \"%s\"\n", argv[2]);
    } else if (!strcmp(command, "titles") && argc == 2) {
        char* titles = xd_titles(d);
        fputs(titles, stdout);
        free(titles);
        status = 0;
    } else if (!strcmp(command, "owner") && argc == 4) {
        status = xd_wait_owner(d, argv[2], atof(argv[3])) ? 0 : 1;
    } else if (!strcmp(command, "repeat") && argc == 3 && (!strcmp(argv[2], "on") || !strcmp(argv[2], "off"))) {
        xd_key_repeat(d, !strcmp(argv[2], "on"));
        status = 0;
    } else if (!strcmp(command, "type") && argc == 3) {
        status = xd_type(d, argv[2]) ? 0 : 1;
    } else if (!strcmp(command, "key") && argc == 3) {
        status = xd_key(d, argv[2]) ? 0 : 1;
    } else if (!strcmp(command, "click") && argc >= 4 && argc <= 6) {
        xd_click(d, atoi(argv[2]), atoi(argv[3]), argc > 4 ? (unsigned)atoi(argv[4]) : 1, argc > 5 ? atoi(argv[5]) : 1);
        status = 0;
    } else if (!strcmp(command, "drag") && (argc == 6 || argc == 7)) {
        xd_drag(d, atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), argc > 6 ? (unsigned)atoi(argv[6]) : 1);
        status = 0;
    } else if (!strcmp(command, "clipboard") && argc <= 3) {
        char* text = xd_selection(d, "CLIPBOARD", argc == 3 ? atof(argv[2]) : 10);
        status = text ? 0 : 1;
        if (text)
            fputs(text, stdout);
        free(text);
    } else if (!strcmp(command, "destroy") && argc == 3) {
        const unsigned long window = xd_find(d, argv[2], &rect);
        if (window)
            xd_destroy(d, window);
        else
            fprintf(stderr, "xdrive: no window \"%s\"\n", argv[2]);
        status = window ? 0 : 1;
    } else if (!strcmp(command, "shot") && (argc == 3 || argc == 4)) {
        status = Shot(d, argv[2], argc == 4 ? argv[3] : NULL);
    }
    xd_close(d);
    return status;
}
