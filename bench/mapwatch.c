/* Times the moment a process's window becomes visible on an X display, from X events rather
 * than polling, for the start-up benchmark.
 *
 *   mapwatch <wm-class>
 *
 * Prints "ready" once it listens, then prints the CLOCK_REALTIME time in milliseconds at which
 * a window of that WM_CLASS (instance or class part) was mapped. GTK 4 sets no _NET_WM_PID, so
 * the class names the application; the benchmark runs one application at a time. New windows
 * are learnt from the window manager's _NET_CLIENT_LIST, which it updates as it takes a window
 * on, before or while mapping it.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static unsigned long* get_cardinals(Display* d, Window w, Atom prop, Atom type, unsigned long* n) {
    Atom actual;
    int format;
    unsigned long after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(d, w, prop, 0, 4096, False, type, &actual, &format, n, &after, &data) !=
            Success ||
        actual != type || format != 32) {
        if (data) XFree(data);
        *n = 0;
        return NULL;
    }
    return (unsigned long*)data;
}

/* Starts watching a window of the application; true when it is already viewable. */
static int watch_if_ours(Display* d, Window w, const char* wm_class) {
    XClassHint hint = {NULL, NULL};
    if (!XGetClassHint(d, w, &hint)) return 0;
    int ours = (hint.res_name && strcmp(hint.res_name, wm_class) == 0) ||
               (hint.res_class && strcmp(hint.res_class, wm_class) == 0);
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    if (!ours) return 0;
    XSelectInput(d, w, StructureNotifyMask);
    XWindowAttributes attrs;
    return XGetWindowAttributes(d, w, &attrs) && attrs.map_state == IsViewable;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: mapwatch <wm-class>\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "mapwatch: cannot open display\n");
        return 1;
    }
    Window root = DefaultRootWindow(d);
    Atom client_list = XInternAtom(d, "_NET_CLIENT_LIST", False);
    XSelectInput(d, root, PropertyChangeMask);
    XSync(d, False);
    printf("ready\n");
    fflush(stdout);

    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == MapNotify && ev.xmap.event == ev.xmap.window) break;
        if (ev.type != PropertyNotify || ev.xproperty.atom != client_list) continue;
        unsigned long n;
        unsigned long* clients = get_cardinals(d, root, client_list, XA_WINDOW, &n);
        int shown = 0;
        for (unsigned long i = 0; i < n && !shown; i++)
            shown = watch_if_ours(d, clients[i], argv[1]);
        if (clients) XFree(clients);
        if (shown) break;
    }
    printf("%.3f\n", now_ms());
    return 0;
}
